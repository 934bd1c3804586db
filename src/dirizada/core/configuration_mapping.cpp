/*
 * Turns what a dependency asks for into the selector it is handled with. A request goes from
 * fallbackConfigIfNecessary to finalSelector and on to one template, finalSelectorIn, which reads
 * the declared configurations through a pointer; null there means the project has variants. Names
 * are resolved by actualIn, which splits a "main(fallback)" text and tests each half against what
 * is declared. Nothing is modified: a dependency that needs another selector is asked for a
 * changed copy, and otherwise the pointer passed in comes back.
 */
#include "dirizada/core/configuration_mapping.h"

#include <optional>
#include <utility>

#include "dirizada/core/dependency.h"
#include "dirizada/core/module.h"
#include "dirizada/core/parse.h"

namespace dirizada::core {

using util::Left;
using util::Right;

namespace {

using Split = std::pair<Configuration, Configuration>;

// The configurations most dependencies ask for, split once instead of at
// every call; null for any other.
const Split* commonSplit(const Configuration& configuration) {
  // These pairs stand in for the parser's answer, so each has to be the split of the constant it
  // is returned for: "default(runtime)" is main "default", fallback "runtime". The caller keeps a
  // pointer to them, which is why they are static.
  static const Split kDefaultRuntime{Configuration("default"), Configuration("runtime")};
  static const Split kDefaultCompile{Configuration("default"), Configuration("compile")};
  if (configuration == Configuration::defaultRuntime) return &kDefaultRuntime;
  if (configuration == Configuration::defaultCompile) return &kDefaultCompile;
  return nullptr;
}

// The declared configurations are a set of names or a project's map of
// them: both answer `contains`, so the map is read without copying its names.
template <class Declared>
Configuration actualIn(const Configuration& configuration, const Declared& configurations) {
  // Declared out here because `parts` may point into it and is read after the if block.
  std::optional<Split> split;
  const Split* parts = commonSplit(configuration);
  if (parts == nullptr) {
    split = Parse::withFallbackConfig(configuration);
    // Text without a fallback comes back unchanged even when it is not declared, so a result is no
    // proof that the configuration exists.
    if (!split) return configuration;
    parts = &*split;
  }
  const auto& [main, fallback] = *parts;
  // Main wins when both are declared. For "default(compile)", {default, compile} gives "default",
  // {compile} gives "compile", and {test} gives the whole text "default(compile)" back.
  if (configurations.contains(main)) return main;
  if (configurations.contains(fallback)) return fallback;
  return configuration;
}

// Handles four cases: a configuration or attributes asked for, with declared configurations or
// with variants (null). Only a configuration asked of a project with variants can end in an error.
template <class Declared>
util::Either<VariantError, VariantSelector> finalSelectorIn(const Dependency& dependency,
                                                            const Declared* configurations,
                                                            const Configuration& defaultConfiguration,
                                                            const VariantSelector::AttributesBased& defaultAttributes) {
  const VariantSelector& selector = dependency.variantSelector();
  if (const auto* byConfiguration = selector.configurationBased()) {
    const Configuration& requested = byConfiguration->configuration;
    if (configurations != nullptr) {
      // The default replaces an empty request before the mapping, so a default such as
      // "default(compile)" is split and looked up like any other request.
      const Configuration mapped = actualIn(requested.isEmpty() ? defaultConfiguration : requested, *configurations);
      // The comparison is with the original request, not the substituted one: an empty request
      // mapped to "compile" differs and gets a new selector, while a declared "compile" keeps the
      // one it has.
      if (mapped == requested) return Right(selector);
      return Right(VariantSelector::ofConfiguration(mapped));
    }
    // The default is filled in first here too, so that the attribute lookup and the error below
    // both see the configuration really asked for, not an empty name.
    const VariantSelector::ConfigurationBased asked{requested.isEmpty() ? defaultConfiguration : requested};
    if (const auto equivalent = asked.equivalentAttributesSelector()) {
      return Right(VariantSelector(defaultAttributes + *equivalent));
    }
    return Left(VariantError(VariantError::CannotFindEquivalentVariants{
        dependency.module(), dependency.versionConstraint(), asked.configuration}));
  }
  // The dereference relies on a selector being either configuration based or attributes based; the
  // first kind has returned by now.
  const VariantSelector::AttributesBased& attributes = *selector.attributesBased();
  if (configurations == nullptr) return Right(VariantSelector(defaultAttributes + attributes));
  // Attributes with a configuration equivalent use it as it is, without a look at the declared
  // names. Without one, the default configuration is mapped instead. `defaultAttributes` plays no
  // part when configurations are declared.
  const auto equivalent = attributes.equivalentConfiguration();
  return Right(VariantSelector(
      VariantSelector::ConfigurationBased{equivalent ? *equivalent : actualIn(defaultConfiguration, *configurations)}));
}

}  // namespace

Configuration actualConfiguration(const Configuration& configuration, const ConfigurationSet& configurations) {
  return actualIn(configuration, configurations);
}

Configuration actualConfiguration(const Configuration& configuration, const Project::ConfigurationMap& configurations) {
  return actualIn(configuration, configurations);
}

// Walks the extended configurations with an explicit stack. `done` is both the result and the
// record of visited names, so configurations that extend each other in a circle still end the
// walk. If test extends runtime and runtime extends compile, test gives all three.
ConfigurationSet parentConfigurations(const Configuration& configuration,
                                      const Project::ConfigurationMap& configurations) {
  ConfigurationSet done;
  std::vector<Configuration> pending = {configuration};
  while (!pending.empty()) {
    // Taken out by value before the pop, since the pushes below may reallocate the vector.
    const Configuration current = std::move(pending.back());
    pending.pop_back();
    // A name can be pending twice, when two configurations extend it and neither push saw it as
    // done; the second one is dropped here.
    if (!done.insert(current).second) continue;
    if (const auto declared = configurations.find(current); declared != configurations.end()) {
      for (const auto& parent : declared->second) {
        if (!done.contains(parent)) pending.push_back(parent);
      }
    }
  }
  return done;
}

std::shared_ptr<const Dependency> withDefaultConfig(const std::shared_ptr<const Dependency>& dependency,
                                                    const Configuration& defaultConfiguration) {
  // A selector that yields no configuration is left alone like a named one; only a present but
  // empty configuration takes the default.
  const auto requested = dependency->variantSelector().asConfiguration();
  if (!requested || requested->nonEmpty()) return dependency;
  return dependency->withVariantSelector(VariantSelector::ofConfiguration(defaultConfiguration));
}

util::Either<VariantError, VariantSelector> finalSelector(const Dependency& dependency,
                                                          const std::optional<ConfigurationSet>& configurations,
                                                          const Configuration& defaultConfiguration,
                                                          const VariantSelector::AttributesBased& defaultAttributes) {
  // The pointer refers into the caller's optional and is used only during this call.
  return finalSelectorIn(dependency, configurations ? &*configurations : nullptr, defaultConfiguration,
                         defaultAttributes);
}

util::Either<VariantError, VariantSelector> finalSelector(const Dependency& dependency,
                                                          const Project::ConfigurationMap* configurations,
                                                          const Configuration& defaultConfiguration,
                                                          const VariantSelector::AttributesBased& defaultAttributes) {
  return finalSelectorIn(dependency, configurations, defaultConfiguration, defaultAttributes);
}

namespace {

// `Declared` is the optional set or the map pointer, and its type picks the finalSelector
// overload.
template <class Declared>
std::shared_ptr<const Dependency> fallbackIn(const std::shared_ptr<const Dependency>& dependency,
                                             const Declared& configurations, const Configuration& defaultConfiguration,
                                             const VariantSelector::AttributesBased& defaultAttributes) {
  const auto chosen = finalSelector(*dependency, configurations, defaultConfiguration, defaultAttributes);
  // The error case is tested first because right() is read only for a success; the error itself is
  // dropped. An equal selector returns the same pointer, without asking for a copy.
  if (chosen.isLeft() || chosen.right() == dependency->variantSelector()) return dependency;
  return dependency->withVariantSelector(chosen.right());
}

}  // namespace

std::shared_ptr<const Dependency> fallbackConfigIfNecessary(const std::shared_ptr<const Dependency>& dependency,
                                                            const std::optional<ConfigurationSet>& configurations,
                                                            const Configuration& defaultConfiguration,
                                                            const VariantSelector::AttributesBased& defaultAttributes) {
  return fallbackIn(dependency, configurations, defaultConfiguration, defaultAttributes);
}

std::shared_ptr<const Dependency> fallbackConfigIfNecessary(const std::shared_ptr<const Dependency>& dependency,
                                                            const Project::ConfigurationMap* configurations,
                                                            const Configuration& defaultConfiguration,
                                                            const VariantSelector::AttributesBased& defaultAttributes) {
  return fallbackIn(dependency, configurations, defaultConfiguration, defaultAttributes);
}

}  // namespace dirizada::core
