#pragma once
// Thread names. The whole name is kept for the program; the operating system
// sees it cut to the 15 bytes it allows.

#include <string>

namespace platform {

/// Names the calling thread: kept whole for currentThreadName(), cut to the
/// OS limit of 15 bytes (on a character boundary) for debuggers and `ps`.
void setCurrentThreadName(std::string name);
/// The full name given to the calling thread; empty for a thread never named.
const std::string& currentThreadName();

}  // namespace platform
