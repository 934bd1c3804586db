#pragma once
// Where the running program's own executable file is.

#include <string>

namespace platform {

/// The absolute path of the running executable as the OS reports it
/// (/proc/self/exe on Linux); throws an IOException-typed Failure when the
/// OS cannot tell.
std::string executablePath();

}  // namespace platform
