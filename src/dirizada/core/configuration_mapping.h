#pragma once
// The translation between what a dependency asks for (a configuration, maybe
// with a fallback as in "default(compile)", or Gradle attribute
// requirements) and what its project offers (configurations extending each
// other, or Gradle variants): which configuration a request stands for,
// which configurations it brings along, and which selector the dependency
// ends up carrying once the project's shape is known.

#include <memory>
#include <optional>
#include <set>

#include "dirizada/core/coordinates.h"
#include "dirizada/core/project.h"
#include "dirizada/core/variant_error.h"
#include "dirizada/core/variant_selector.h"
#include "dirizada/util/either.h"

namespace dirizada::core {

class Dependency;

using ConfigurationSet = std::set<Configuration>;

/// For "main(fallback)", main when the set holds it, else fallback when the
/// set holds that, else the text as given; any other text as given.
Configuration actualConfiguration(const Configuration& configuration, const ConfigurationSet& configurations);
/// `actualConfiguration` against the map's declared configurations.
Configuration actualConfiguration(const Configuration& configuration, const Project::ConfigurationMap& configurations);
/// The configuration with everything it extends, transitively; undeclared
/// names are kept but not followed.
ConfigurationSet parentConfigurations(const Configuration& configuration,
                                      const Project::ConfigurationMap& configurations);
/// The dependency with `defaultConfiguration` when it asks for the empty
/// configuration; itself otherwise.
std::shared_ptr<const Dependency> withDefaultConfig(const std::shared_ptr<const Dependency>& dependency,
                                                    const Configuration& defaultConfiguration);
/// The selector the dependency is handled with: a configuration mapped onto
/// `configurations` (the project's, absent for a project with variants), or
/// attributes joined to `defaultAttributes`; an error for a configuration
/// without an attribute equivalent asked of a project with variants.
util::Either<VariantError, VariantSelector> finalSelector(const Dependency& dependency,
                                                          const std::optional<ConfigurationSet>& configurations,
                                                          const Configuration& defaultConfiguration,
                                                          const VariantSelector::AttributesBased& defaultAttributes);
/// `finalSelector` against the project's declared configurations (null for
/// a project with variants), read in place.
util::Either<VariantError, VariantSelector> finalSelector(const Dependency& dependency,
                                                          const Project::ConfigurationMap* configurations,
                                                          const Configuration& defaultConfiguration,
                                                          const VariantSelector::AttributesBased& defaultAttributes);
/// The dependency carrying `finalSelector`'s selector; itself when that fails
/// or changes nothing.
std::shared_ptr<const Dependency> fallbackConfigIfNecessary(const std::shared_ptr<const Dependency>& dependency,
                                                            const std::optional<ConfigurationSet>& configurations,
                                                            const Configuration& defaultConfiguration,
                                                            const VariantSelector::AttributesBased& defaultAttributes);
/// `fallbackConfigIfNecessary` against the project's declared configurations
/// (null for a project with variants), read in place.
std::shared_ptr<const Dependency> fallbackConfigIfNecessary(const std::shared_ptr<const Dependency>& dependency,
                                                            const Project::ConfigurationMap* configurations,
                                                            const Configuration& defaultConfiguration,
                                                            const VariantSelector::AttributesBased& defaultAttributes);

}  // namespace dirizada::core
