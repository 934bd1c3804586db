#include "dirizada/core/resolution_final_dependencies.h"

#include <optional>
#include <set>
#include <utility>

#include "dirizada/core/configuration_mapping.h"
#include "dirizada/core/dependency.h"
#include "dirizada/core/resolution_dependency_management.h"
#include "dirizada/core/resolution_properties.h"

namespace dirizada::core {

using util::Left;
using util::Right;

namespace {

// The selected configuration, and what it includes when the project
// declares it (the project's own set, which outlives the call).
struct ConfigurationInfo {
  Configuration configuration;
  const ConfigurationSet* included = nullptr;
  bool providedIncluded = false;

  bool includes(const Configuration& other) const {
    return included->contains(other) || (providedIncluded && other == Configuration::provided);
  }
};

// Declared dependencies asking for no attributes of their own inherit the
// attributes the project was selected with.
std::vector<Project::Entry> withInheritedAttributes(const std::vector<Project::Entry>& declared,
                                                    const VariantSelector& selector) {
  std::vector<Project::Entry> entries;
  for (const auto& [variant, dependency] : declared) {
    const auto* asked = dependency->variantSelector().attributesBased();
    const bool inherits = variant.attributes() != nullptr && asked != nullptr && asked->isEmpty();
    entries.emplace_back(variant, inherits ? dependency->withVariantSelector(selector) : dependency);
  }
  return entries;
}

}  // namespace

std::shared_ptr<const PropertyDictionary> InheritedProperties::of(const std::shared_ptr<const Project>& project,
                                                                  const ProjectLookup& lookup) {
  std::vector<std::shared_ptr<const Project>> key = parents(*project, lookup)->toVector();
  key.insert(key.begin(), project);
  {
    std::lock_guard lock(mutex_);
    if (const auto known = known_.find(key); known != known_.end()) return known->second;
  }
  PropertyList properties;
  for (auto parent = key.begin() + 1; parent != key.end(); ++parent) {
    properties.insert(properties.end(), (*parent)->properties().begin(), (*parent)->properties().end());
  }
  properties.insert(properties.end(), project->properties().begin(), project->properties().end());
  auto dictionary = std::make_shared<const PropertyDictionary>(projectDictionary(*project, std::move(properties)));
  std::lock_guard lock(mutex_);
  return known_.emplace(std::move(key), std::move(dictionary)).first->second;
}

FinalDependencies finalDependencies(const std::shared_ptr<const Dependency>& from,
                                    const std::shared_ptr<const Project>& shared,
                                    const FinalDependenciesContext& context) {
  const Project& project = *shared;
  std::optional<ConfigurationSet> configurations;
  if (project.variants().empty()) {
    configurations.emplace();
    for (const auto& [name, parents] : project.configurations()) configurations->insert(name);
  }
  const auto selector =
      finalSelector(*from, configurations, context.defaultConfiguration, context.defaultVariantAttributes);
  std::vector<Project::Entry> withAttributes;
  if (selector.isRight() && selector.right().attributesBased() != nullptr) {
    withAttributes = withInheritedAttributes(project.dependencies0(), selector.right());
  }
  const std::vector<Project::Entry>& declared = withAttributes.empty() ? project.dependencies0() : withAttributes;
  const std::shared_ptr<const PropertyDictionary> properties = context.inheritedProperties->of(shared, context.lookup);

  std::optional<VariantError> failed;
  std::optional<ConfigurationInfo> info;
  std::optional<Variant::Attributes> chosenVariant;
  if (selector.isLeft()) {
    failed = selector.left();
  } else if (const auto* byConfiguration = selector.right().configurationBased()) {
    info.emplace(ConfigurationInfo{byConfiguration->configuration});
    const auto& all = project.allConfigurations();
    if (const auto found = all.find(info->configuration); found != all.end()) {
      info->included = &found->second;
      info->providedIncluded = context.keepProvidedDependencies;
    }
  } else if (auto chosen = project.variantFor(*selector.right().attributesBased()); chosen.isLeft()) {
    failed = chosen.left();
  } else {
    chosenVariant = std::move(chosen.right());
  }

  const auto configurationUsed = [&info](const Variant& variant) {
    const auto configuration = variant.asConfiguration();
    if (!info || !configuration) return false;
    return info->included != nullptr ? info->includes(*configuration) : *configuration == info->configuration;
  };
  std::optional<Overrides> overrides;
  if (context.enableDependencyOverrides) overrides = from->overrides();
  // Management, exclusions and the changes below all edit one draft per
  // entry, so each followed dependency is built and interned once.
  std::vector<DraftEntry> managed =
      withExclusions0(depsWithDependencyManagement0(declared, *properties, overrides, project.overrides(),
                                                    context.forceDepMgmtVersions, configurationUsed),
                      from->minimizedExclusions().toSet());

  if (failed) return Left(*failed);
  // Only entries keeping a selector of their own are matched against the
  // selected configuration and all it extends, so that set is made on first use.
  std::optional<ConfigurationSet> selectedConfigurations;
  const auto isSelected = [&](const Variant& variant) {
    if (const auto configuration = variant.asConfiguration()) {
      if (!info) return false;
      if (!selectedConfigurations) {
        selectedConfigurations = parentConfigurations(info->configuration, project.configurations());
      }
      return selectedConfigurations->contains(*configuration);
    }
    return chosenVariant && *chosenVariant == *variant.attributes();
  };
  std::vector<std::shared_ptr<const Dependency>> followed;
  for (auto& [variant, draft] : managed) {
    if (from->optional() && !draft.fields().optional) draft.edit().optional = true;
    if (variant.isEmpty()) variant = Variant::Configuration{Configuration::compile};
    if (draft.fields().variantSelector.isEmpty() && info && info->included != nullptr) {
      const auto configuration = variant.asConfiguration();
      if (!configuration || !info->includes(*configuration)) continue;
      const bool runtimeLike =
          info->configuration == Configuration::test || info->configuration == Configuration::runtime;
      draft.edit().variantSelector =
          VariantSelector::ConfigurationBased{runtimeLike ? Configuration::runtime : context.defaultConfiguration};
      followed.push_back(std::move(draft).build());
    } else if (isSelected(variant)) {
      followed.push_back(std::move(draft).build());
    }
  }
  return Right(std::move(followed));
}

}  // namespace dirizada::core
