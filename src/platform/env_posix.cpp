#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/env.h"

extern char** environ;

namespace platform {

namespace {
std::atomic<const std::map<std::string, std::string>*> adoptedEnvironment{nullptr};
}  // namespace

void adoptEnvironment(std::map<std::string, std::string> variables) {
  const auto* adopted = new std::map<std::string, std::string>(std::move(variables));
  const std::map<std::string, std::string>* none = nullptr;
  if (!adoptedEnvironment.compare_exchange_strong(none, adopted)) delete adopted;
}

std::optional<std::string> getEnv(std::string_view name) {
  if (const auto* adopted = adoptedEnvironment.load(std::memory_order_acquire)) {
    auto found = adopted->find(std::string(name));
    if (found == adopted->end()) return std::nullopt;
    return found->second;
  }
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::map<std::string, std::string> environment() {
  if (const auto* adopted = adoptedEnvironment.load(std::memory_order_acquire)) return *adopted;
  std::map<std::string, std::string> result;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const char* equals = std::strchr(*entry, '=');
    if (equals == nullptr) continue;
    result.emplace(std::string(*entry, static_cast<std::size_t>(equals - *entry)), std::string(equals + 1));
  }
  return result;
}

}  // namespace platform
