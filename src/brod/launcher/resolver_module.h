#pragma once
// The launcher's side of the resolver module (brod/resolver_interface): the
// module is loaded the first time a cold step needs it, so a warm run never
// maps it or the heavy libraries it links. Each call hands the module this
// process's state, applies the property changes it returns, and raises a
// failure it returns as the platform::Failure it was, with the same report.

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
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
/// A step's result or failure, kept for the step's own place in the run.
template <class T>
struct StepOutcome {
  std::variant<T, std::exception_ptr> result;
  /// The result, or the failure raised again.
  T take() && {
    if (auto* failure = std::get_if<std::exception_ptr>(&result)) std::rethrow_exception(*failure);
    return std::get<T>(std::move(result));
  }
};
struct ColdStepOutcomes {
  StepOutcome<std::vector<std::string>> classPath;
  StepOutcome<std::string> javaHome;
};
/// Both at once, with one progress display; the property changes of both
/// are applied on return. Throws only when the call itself fails.
ColdStepOutcomes resolveBrodDaemonAndJavaHomeInModule(const std::string& jvmId,
                                                      const std::optional<std::string>& indexVersion);
/// The resolver's proxy set-up, its proxy properties applied here. What it
/// read when it set no property; none when it did.
std::optional<resolver_interface::ProxySetupReads> proxySetupInModule();

}  // namespace brod::launcher
