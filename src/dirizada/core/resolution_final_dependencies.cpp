#include "dirizada/core/resolution_final_dependencies.h"

#include <optional>
#include <set>
#include <utility>
#include <variant>

#include "dirizada/core/configuration_mapping.h"
#include "dirizada/core/dependency.h"
#include "dirizada/core/resolution_dependency_management.h"
#include "dirizada/core/resolution_properties.h"

namespace dirizada::core {

using util::Left;
using util::Right;

namespace {

// The part of the project the dependency selects.
using SelectedPart = std::variant<ConfigurationSet, Variant::Attributes>;

// The selected configuration, and what it includes when the project declares it.
struct ConfigurationInfo {
  Configuration configuration;
  std::optional<ConfigurationSet> included;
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

bool isMember(const Variant& variant, const SelectedPart& selected) {
  if (const auto configuration = variant.asConfiguration()) {
    const auto* configurations = std::get_if<ConfigurationSet>(&selected);
    return configurations != nullptr && configurations->contains(*configuration);
  }
  const auto* chosen = std::get_if<Variant::Attributes>(&selected);
  return chosen != nullptr && *chosen == *variant.attributes();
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

  std::optional<util::Either<VariantError, SelectedPart>> selected;
  std::optional<ConfigurationInfo> info;
  if (selector.isLeft()) {
    selected.emplace(Left(selector.left()));
  } else if (const auto* byConfiguration = selector.right().configurationBased()) {
    const Configuration& configuration = byConfiguration->configuration;
    selected.emplace(Right(SelectedPart(parentConfigurations(configuration, project.configurations()))));
    info.emplace(ConfigurationInfo{configuration, std::nullopt});
    if (const auto all = project.allConfigurations().find(configuration); all != project.allConfigurations().end()) {
      info->included = all->second;
      if (context.keepProvidedDependencies) info->included->insert(Configuration::provided);
    }
  } else {
    const auto chosen = project.variantFor(*selector.right().attributesBased());
    if (chosen.isLeft()) {
      selected.emplace(Left(chosen.left()));
    } else {
      selected.emplace(Right(SelectedPart(chosen.right())));
    }
  }

  const auto configurationUsed = [&info](const Variant& variant) {
    const auto configuration = variant.asConfiguration();
    if (!info || !configuration) return false;
    return info->included ? info->included->contains(*configuration) : *configuration == info->configuration;
  };
  std::optional<Overrides> overrides;
  if (context.enableDependencyOverrides) overrides = from->overrides();
  // Management, exclusions and the changes below all edit one draft per
  // entry, so each followed dependency is built and interned once.
  std::vector<DraftEntry> managed =
      withExclusions0(depsWithDependencyManagement0(declared, *properties, overrides, project.overrides(),
                                                    context.forceDepMgmtVersions, configurationUsed),
                      from->minimizedExclusions().toSet());

  if (selected->isLeft()) return Left(selected->left());
  const SelectedPart& part = selected->right();
  std::vector<std::shared_ptr<const Dependency>> followed;
  for (auto& [variant, draft] : managed) {
    if (from->optional() && !draft.fields().optional) draft.edit().optional = true;
    if (variant.isEmpty()) variant = Variant::Configuration{Configuration::compile};
    if (draft.fields().variantSelector.isEmpty() && info && info->included) {
      const auto configuration = variant.asConfiguration();
      if (!configuration || !info->included->contains(*configuration)) continue;
      const bool runtimeLike =
          info->configuration == Configuration::test || info->configuration == Configuration::runtime;
      draft.edit().variantSelector =
          VariantSelector::ConfigurationBased{runtimeLike ? Configuration::runtime : context.defaultConfiguration};
      followed.push_back(std::move(draft).build());
    } else if (isMember(variant, part)) {
      followed.push_back(std::move(draft).build());
    }
  }
  return Right(std::move(followed));
}

}  // namespace dirizada::core
