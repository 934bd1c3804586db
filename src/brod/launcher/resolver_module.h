#pragma once
// The launcher's only door into the cold-path code. Everything that needs a
// heavy library (YAML parsing today; class-path and JVM resolution later)
// lives in the shared module "libbrod-resolver.so" beside the `brod`
// executable, so a warm run never maps those libraries. The module is loaded
// the first time a cold step asks for it.

#include <string_view>

#include "brod/launcher/yaml_value.h"

namespace brod::launcher {

class ResolverModule {
 public:
  virtual ~ResolverModule() = default;

  /// Parses one YAML text (the build header) with the YAML 1.2 core schema.
  virtual YamlReadResult readYaml(std::string_view text) const = 0;
};

/// The file name of the module, looked up in the executable's own directory.
inline constexpr const char* kResolverModuleFile = "libbrod-resolver.so";
/// The module's entry: an extern "C" function returning the ResolverModule.
/// The name carries the interface version, so a stale module fails to load
/// instead of being called through a different layout.
inline constexpr const char* kResolverModuleEntry = "brodResolverModuleV1";

/// Loads the module on the first call (thread-safe) and keeps it for the
/// process. Throws platform::Failure when it cannot be found or loaded.
const ResolverModule& resolverModule();

}  // namespace brod::launcher
