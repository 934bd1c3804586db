#pragma once
// The resolver's proxy set-up, run once per run before anything can be
// downloaded, without loading the resolver module on a warm run.
//
// The set-up reads a few files (the Maven settings file, the configuration
// store), and in the common case they name no proxy. That outcome is kept in
// the launcher cache file "proxy-setup", keyed by a digest of the process
// state that chooses those files (the environment and the property store),
// with each file's identity from before it was read. While the key and
// every identity still hold, the outcome does too, and the module is not
// needed. A set-up that set a proxy is never kept: its properties may hold
// a password, and no password goes into any file.

#include <filesystem>

namespace brod::launcher {

/// Sets up the proxy of this process for the output directory's launcher
/// cache. Failures of the set-up (an unreadable configuration) are raised.
void proxySetup(const std::filesystem::path& outputDirectory);

}  // namespace brod::launcher
