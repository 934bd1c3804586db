#pragma once
// What the operating system itself says about this process, for the facts a
// module may adopt from its host instead (adopted.h). Each system's files
// answer these; process_facts.cpp answers the public calls, an adopted value
// first. For the platform layer's own files only.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform::system {

std::optional<std::string> variable(std::string_view name);
/// Whether two environment variable names name the same variable: on
/// Windows without regard to case ("Path" is PATH), elsewhere byte for byte.
bool sameVariableName(std::string_view first, std::string_view second);
std::map<std::string, std::string> variables();
/// Throws an IoFailure when it cannot be read (it was deleted).
std::string workingDirectory();
/// Throws an IoFailure when it cannot be read.
std::string executablePath();

}  // namespace platform::system
