#pragma once
// The resolver's proxy set-up, run once per run before anything can be
// downloaded, without loading the resolver module on a warm run.
//
// The set-up reads a few files (the Maven settings file, the configuration
// store), and in the common case they name no proxy. That outcome is kept in
// the launcher cache file "proxy-setup" together with what the set-up read:
// each environment variable and property by name, with its value's digest,
// and each file's identity from before it was read. The set-up is
// deterministic in what it reads, so while every one of those still holds,
// it would read the same and set no proxy again, and the module is not
// needed. A variable it did not read (a new terminal's, an `env FOO=1`)
// leaves the entry standing, and only what it read is looked up again: where
// the settings file's home and the configuration file are named, the
// account look-up behind "user.home" stays off the warm path. A set-up that
// set a proxy is never kept: its properties may hold a password, and no
// password goes into any file.

#include <filesystem>
#include <functional>
#include <optional>

#include "brod/launcher/cached_computed_value.h"
#include "brod/resolver_interface/module_interface.h"

namespace brod::launcher {

/// Runs the resolver's set-up: what it read when it set no property, none
/// when it did (proxySetupInModule).
using ProxySetupRun = std::function<std::optional<resolver_interface::ProxySetupReads>()>;

/// Sets up the proxy of this process for the output directory's launcher
/// cache, calling `run` unless a kept outcome still holds. Failures of the
/// set-up (an unreadable configuration) are raised.
void proxySetup(const std::filesystem::path& outputDirectory, const ProxySetupRun& run);

/// The entry's values for a set-up that read `reads`, its inputs' values
/// taken from this process now; none when it cannot be kept.
CachedValues proxySetupEntry(const resolver_interface::ProxySetupReads& reads);
/// Whether an entry's values still hold in this process: each input, in the
/// order read, then each file, looked up until one differs.
bool proxySetupEntryHolds(const CachedValues& values);

}  // namespace brod::launcher
