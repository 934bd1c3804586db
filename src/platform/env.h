#pragma once
// The process environment, read by name or whole.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

/// The value of an environment variable; none when unset (an empty value is set).
std::optional<std::string> getEnv(std::string_view name);
/// The whole environment, ordered by name.
std::map<std::string, std::string> environment();
/// Makes both answer from `variables` from now on, unless adopted before: a
/// module that carries its own copy of this layer takes its host's.
void adoptEnvironment(std::map<std::string, std::string> variables);

}  // namespace platform
