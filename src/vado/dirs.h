#pragma once
// The directories every path in the launcher is read against.

#include "vado/path.h"

namespace vado {

/// The root directory, "/".
const Path& root();
/// The working directory as it was on first use; a later change of the
/// process's current directory does not move it.
const Path& pwd();
/// The user's home directory from the property "user.home", which must hold
/// an absolute path. Kept once computed; a failed computation is retried on
/// the next use.
const Path& home();

}  // namespace vado
