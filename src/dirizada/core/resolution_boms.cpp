// BOM imports: the BOMs of the whole resolution and of its roots, whether
// they are all fetched, and the dependency management they contribute.

#include "dirizada/core/resolution.h"
#include "dirizada/core/resolution_properties.h"
#include "dirizada/core/resolution_views.h"

namespace dirizada::core {

// Gathers the BOMs that apply to a resolution and turns their dependency management into
// overrides. The BOM lists, the fetched check and the merged overrides are each computed through
// `views()` and handed on by reference or value. The global list feeds both the overrides and the
// wider list, which adds the roots' BOMs and is what the fetched check walks.
bool Resolution::isImport(const Variant& variant, const Dependency& dependency) {
  if (const Configuration* configuration = variant.configuration()) return *configuration == Configuration::import;
  const auto* selector = dependency.variantSelector().attributesBased();
  if (selector == nullptr) return false;
  const auto equivalent = selector->equivalentConfiguration();
  return equivalent && *equivalent == Configuration::import;
}

const std::vector<BomDependency>& Resolution::globalBomModuleVersions() const {
  return views().globalBomModuleVersions.get([this] {
    std::vector<BomDependency> boms;
    for (const DependencyPtr& dependency : bomDependencies()) {
      boms.emplace_back(dependency->module(), dependency->versionConstraint(), defaultConfiguration(), false);
    }
    for (const auto& [module, version] : bomModuleVersions()) {
      boms.emplace_back(module, version::VersionConstraint::apply(version), defaultConfiguration(), false);
    }
    // `this->` is needed because the local vector hides the method of the same name.
    boms.insert(boms.end(), this->boms().begin(), this->boms().end());
    return boms;
  });
}

const std::vector<BomDependency>& Resolution::allBomModuleVersions() const {
  return views().allBomModuleVersions.get([this] {
    std::vector<BomDependency> boms = globalBomModuleVersions();
    for (const DependencyPtr& root : rootDependencies())
      boms.insert(boms.end(), root->boms().begin(), root->boms().end());
    return boms;
  });
}

// True when there are no BOMs; a BOM absent from the project cache makes it false, whatever the
// reason.
bool Resolution::hasAllBoms() const {
  return views().hasAllBoms.get([this] {
    for (const BomDependency& bom : allBomModuleVersions()) {
      if (!projectCache0().contains(bom.moduleVersionConstraint())) return false;
    }
    return true;
  });
}

const Overrides& Resolution::bomDepMgmtOverrides() const {
  return views().bomDepMgmtOverrides.get([this] { return bomEntries(globalBomModuleVersions()); });
}

// The order of `boms` matters: where two contributions manage the same key, the earlier one wins.
Overrides Resolution::bomEntries(const std::vector<BomDependency>& boms) const {
  std::vector<Overrides> contributions;
  for (const BomDependency& bom : boms) {
    const CachedProject* cached = projectCache0().find(bom.moduleVersionConstraint());
    // A BOM not in the cache is skipped, so the result can be partial.
    if (cached == nullptr) continue;
    const Project& project = *cached->project;
    const Configuration requested = bom.config().isEmpty() ? defaultConfiguration() : bom.config();
    const Configuration selected = actualConfiguration(requested, project.configurations());
    ConfigurationSet included;
    if (const auto all = project.allConfigurations().find(selected); all != project.allConfigurations().end()) {
      included = all->second;
    }
    // Added separately so that the selected configuration counts even when the lookup found
    // nothing.
    included.insert(selected);
    // If the selected configuration A includes B, entries under A, B or no configuration stay, and
    // one under C is dropped.
    const Overrides kept =
        project.overrides().filter([&](const DependencyManagement::Key&, const DependencyManagement::Values& values) {
          return values.config().isEmpty() || included.contains(values.config());
        });
    // References are expanded here against the BOM's own properties, before entries of different
    // BOMs are mixed.
    contributions.push_back(kept.hasProperties() ? withProperties(kept, projectDictionary(project)) : kept);
  }
  return Overrides::add(contributions);
}

}  // namespace dirizada::core
