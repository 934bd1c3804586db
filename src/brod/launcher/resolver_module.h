#pragma once
// The launcher's side of the resolver module (brod/resolver_interface): the
// module is loaded the first time a cold step needs it, so a warm run never
// maps it or the heavy libraries it links. Each call hands the module this
// process's state, applies the property changes it returns, and raises a
// failure it returns as the platform::Failure it was, with the same report.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "brod/resolver_interface/module_interface.h"

namespace brod::launcher {

/// Parses one YAML text (the build header) in the module. Throws
/// platform::Failure when the module cannot be loaded (missing, or built
/// for another interface version) or the call failed.
resolver_interface::YamlReadResult readYamlInModule(std::string_view text);
/// The daemon's class path, resolved and downloaded by the module.
std::vector<std::string> resolveBrodDaemonInModule();
/// The home of the JVM a JVM id names, provisioned by the module when needed.
std::string resolveJavaHomeInModule(const std::string& jvmId, const std::optional<std::string>& indexVersion);
/// The resolver's proxy set-up, its proxy properties applied here. The files
/// it read, as they were, when it set no property; none when it did.
std::optional<std::vector<resolver_interface::FileIdentity>> proxySetupInModule();

}  // namespace brod::launcher
