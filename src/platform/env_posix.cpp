#include <cstdlib>
#include <cstring>

#include "platform/adopted.h"
#include "platform/env.h"

extern char** environ;

namespace platform {

namespace {
Adopted<std::map<std::string, std::string>> adoptedEnvironment;
}  // namespace

void adoptEnvironment(std::map<std::string, std::string> variables) { adoptedEnvironment.adopt(std::move(variables)); }

std::optional<std::string> getEnv(std::string_view name) {
  if (const auto* adopted = adoptedEnvironment.get()) {
    auto found = adopted->find(std::string(name));
    if (found == adopted->end()) return std::nullopt;
    return found->second;
  }
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::map<std::string, std::string> environment() {
  if (const auto* adopted = adoptedEnvironment.get()) return *adopted;
  std::map<std::string, std::string> result;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const char* equals = std::strchr(*entry, '=');
    if (equals == nullptr) continue;
    result.emplace(std::string(*entry, static_cast<std::size_t>(equals - *entry)), std::string(equals + 1));
  }
  return result;
}

}  // namespace platform
