#pragma once
// The resolver's proxy set-up, run once per run before anything can be
// downloaded, without loading the resolver module on a warm run.
//
// The set-up reads a few files (the Maven settings file, the configuration
// store), and in the common case they name no proxy. That outcome is kept in
// the launcher cache file "proxy-setup", keyed by the values of exactly the
// environment variables and properties that choose those files or a proxy,
// with each file's identity from before it was read. While the key and
// every identity still hold, the outcome does too, and the module is not
// needed; any other variable (a new terminal's, an `env FOO=1`) leaves the
// key alone. A set-up that set a proxy is never kept: its properties may
// hold a password, and no password goes into any file.

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace brod::launcher {

/// Sets up the proxy of this process for the output directory's launcher
/// cache. Failures of the set-up (an unreadable configuration) are raised.
void proxySetup(const std::filesystem::path& outputDirectory);

/// The environment variables and properties the set-up reads, on any
/// platform: what its cache entry is keyed on.
struct ProxySetupInputs {
  std::span<const std::string_view> variables;
  std::span<const std::string_view> properties;
};
const ProxySetupInputs& proxySetupInputs();

/// The key of the cache entry: a digest of those inputs' current values.
std::string proxySetupKey();

}  // namespace brod::launcher
