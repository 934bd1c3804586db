/*
 * Reads environment variables on POSIX systems, one by name or all as a map.
 */
#include <cstdlib>
#include <cstring>

#include "platform/system_facts.h"

extern char** environ;

namespace platform::system {

std::optional<std::string> variable(std::string_view name) {
  // The copy supplies the terminating null that a string_view need not have.
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

bool sameVariableName(std::string_view first, std::string_view second) { return first == second; }

std::map<std::string, std::string> variables() {
  std::map<std::string, std::string> result;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const char* equals = std::strchr(*entry, '=');
    if (equals == nullptr) continue;
    // Splits at the first equals sign, so "A=b=c" gives A the value "b=c". For a repeated name,
    // emplace keeps the first entry.
    result.emplace(std::string(*entry, static_cast<std::size_t>(equals - *entry)), std::string(equals + 1));
  }
  return result;
}

}  // namespace platform::system
