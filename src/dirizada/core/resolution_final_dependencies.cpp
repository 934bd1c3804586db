#include "dirizada/core/resolution_final_dependencies.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory_resource>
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

// The selected configuration, read in the selector, and what it includes
// when the project declares it (the project's own set); both outlive the call.
struct ConfigurationInfo {
  const Configuration& configuration;
  const ConfigurationSet* included = nullptr;
  bool providedIncluded = false;

  // A closure holds a few names: comparing them for equality costs less
  // than ordering them, which compares by UTF-16 code unit.
  bool includes(const Configuration& other) const {
    return std::find(included->begin(), included->end(), other) != included->end() ||
           (providedIncluded && other == Configuration::provided);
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

bool InheritedProperties::isOf(const Known& known, const std::shared_ptr<const Project>& project) {
  return !known.project.owner_before(project) && !project.owner_before(known.project);
}

void InheritedProperties::sweepIfGrown() {
  // Small tables are not worth a sweep.
  constexpr std::size_t kLeastGrowth = 256;
  if (known_.size() < 2 * sizeAfterSweep_ + kLeastGrowth) return;
  std::erase_if(known_, [](const auto& entry) { return entry.second->project.expired(); });
  sizeAfterSweep_ = known_.size();
}

InheritedProperties::Dictionary InheritedProperties::of(const std::shared_ptr<const Project>& project,
                                                        const ProjectLookup& lookup) {
  std::vector<std::shared_ptr<const Project>> found = parentProjects(*project, lookup);
  // The layers are only read while the dictionary is made: a few fit in place.
  std::array<std::byte, 128> room;
  std::pmr::monotonic_buffer_resource inPlace(room.data(), room.size());
  std::pmr::vector<const PropertyList*> layers(&inPlace);
  layers.reserve(found.size() + 1);
  std::size_t pairs = project->properties().size();
  for (const auto& parent : found) {
    layers.push_back(&parent->properties());
    pairs += parent->properties().size();
  }
  layers.push_back(&project->properties());
  // A few pairs are read again at less cost than a kept dictionary is found.
  if (pairs <= kMadeAgainPairs) return Dictionary(projectDictionary(*project, layers));
  {
    std::lock_guard lock(mutex_);
    if (const auto entry = known_.find(project.get()); entry != known_.end() && isOf(*entry->second, project)) {
      for (const Known* each = entry->second.get(); each != nullptr; each = each->other.get()) {
        if (each->found == found) return Dictionary(entry->second, each->dictionary);
      }
    }
  }
  auto made = std::make_shared<Known>();
  made->project = project;
  made->found = std::move(found);
  made->dictionary = projectDictionary(*project, layers);

  std::lock_guard lock(mutex_);
  sweepIfGrown();
  std::shared_ptr<const Known>& kept = known_[project.get()];
  if (kept != nullptr && !isOf(*kept, project)) kept.reset();
  // Another thread may have made the same one meanwhile.
  for (const Known* each = kept.get(); each != nullptr; each = each->other.get()) {
    if (each->found == made->found) return Dictionary(kept, each->dictionary);
  }
  made->other = std::move(kept);
  kept = std::move(made);
  return Dictionary(kept, kept->dictionary);
}

FinalDependencies finalDependencies(const std::shared_ptr<const Dependency>& from,
                                    const std::shared_ptr<const Project>& shared,
                                    const FinalDependenciesContext& context) {
  const Project& project = *shared;
  const Project::ConfigurationMap* configurations = project.variants().empty() ? &project.configurations() : nullptr;
  const auto selector =
      finalSelector(*from, configurations, context.defaultConfiguration, context.defaultVariantAttributes);
  std::vector<Project::Entry> withAttributes;
  if (selector.isRight() && selector.right().attributesBased() != nullptr) {
    withAttributes = withInheritedAttributes(project.dependencies0(), selector.right());
  }
  const std::vector<Project::Entry>& declared = withAttributes.empty() ? project.dependencies0() : withAttributes;
  std::optional<Overrides> overrides;
  if (context.enableDependencyOverrides) overrides = from->overrides();
  // Where neither the entries nor the management hold a reference, the
  // dictionary would never be read: it is not made.
  static const PropertyDictionary kNoProperties;
  const bool anyReference = std::any_of(declared.begin(), declared.end(), holdsProperties) ||
                            (overrides && overrides->hasProperties()) || project.overrides().hasProperties();
  std::optional<InheritedProperties::Dictionary> properties;
  if (anyReference) properties.emplace(context.inheritedProperties->of(shared, context.lookup));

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

  const auto configurationUsed = [&info](const Configuration& configuration) {
    if (!info) return false;
    return info->included != nullptr ? info->includes(configuration) : configuration == info->configuration;
  };
  // Management, exclusions and the changes below all edit one draft per
  // entry, so each followed dependency is built and interned once.
  std::vector<DraftEntry> managed = withExclusions0(
      depsWithDependencyManagement0(declared, properties ? **properties : kNoProperties, overrides, project.overrides(),
                                    context.forceDepMgmtVersions, configurationUsed),
      from->minimizedExclusions().toSet());

  if (failed) return Left(*failed);
  // Only entries keeping a selector of their own are matched against the
  // selected configuration and all it extends, so that set is made on first use.
  std::optional<ConfigurationSet> selectedConfigurations;
  const auto isSelected = [&](const Variant& variant) {
    if (const Configuration* configuration = variant.configuration()) {
      if (!info) return false;
      if (!selectedConfigurations) {
        selectedConfigurations = parentConfigurations(info->configuration, project.configurations());
      }
      return selectedConfigurations->contains(*configuration);
    }
    return chosenVariant && *chosenVariant == *variant.attributes();
  };
  // What every followed dependency without a selector of its own gets.
  std::optional<VariantSelector> passedSelector;
  if (info && info->included != nullptr) {
    const bool runtimeLike =
        info->configuration == Configuration::test || info->configuration == Configuration::runtime;
    passedSelector =
        VariantSelector::ofConfiguration(runtimeLike ? Configuration::runtime : context.defaultConfiguration);
  }
  std::vector<std::shared_ptr<const Dependency>> followed;
  followed.reserve(managed.size());
  for (auto& [variant, draft] : managed) {
    if (from->optional() && !draft.optional()) draft.edit().optional = true;
    if (variant.isEmpty()) variant = Variant::Configuration{Configuration::compile};
    if (draft.variantSelector().isEmpty() && passedSelector) {
      const Configuration* configuration = variant.configuration();
      if (configuration == nullptr || !info->includes(*configuration)) continue;
      draft.edit().variantSelector = *passedSelector;
      followed.push_back(std::move(draft).build());
    } else if (isSelected(variant)) {
      followed.push_back(std::move(draft).build());
    }
  }
  return Right(std::move(followed));
}

}  // namespace dirizada::core
