#pragma once
// Thread names. The whole name is kept for the program; the operating system
// sees it cut to the 15 bytes it allows.

#include <string>
#include <string_view>

namespace platform {

void setCurrentThreadName(std::string_view name);
/// The name given by setCurrentThreadName, empty when none was given.
const std::string& currentThreadName();

}  // namespace platform
