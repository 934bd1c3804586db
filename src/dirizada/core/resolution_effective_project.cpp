// The effective project model: a fetched project completed with its
// parent, its active profiles and the BOMs it imports, and what the driver
// must fetch before that completion can be done.

#include <algorithm>
#include <map>
#include <string>

#include "dirizada/core/resolution.h"
#include "dirizada/core/resolution_dependency_management.h"
#include "dirizada/core/resolution_properties.h"
#include "dirizada/core/resolution_views.h"

namespace dirizada::core {

struct Resolution::Prelude {
  /// The parents found, nearest first.
  std::vector<std::shared_ptr<const Project>> parents;
  std::vector<Profile> profiles;
  /// The project's properties followed by its active profiles'.
  PropertyList ownProperties;
  /// Reads the parents' properties and `ownProperties` in place.
  PropertyDictionary dictionary;
};

namespace {

std::vector<Project::Entry> asEntries(const std::vector<Profile::Entry>& entries) {
  std::vector<Project::Entry> converted;
  converted.reserve(entries.size());
  for (const auto& [configuration, dependency] : entries) {
    converted.emplace_back(Variant::Configuration{configuration}, dependency);
  }
  return converted;
}

// Whether substituting properties could make the entry an import: only a
// configuration text holding a reference can change the answer.
bool mayImport(const Project::Entry& entry) {
  if (Resolution::isImport(entry.first, *entry.second)) return true;
  const auto configuration = entry.first.asConfiguration();
  return configuration && configuration->value().find('$') != std::string::npos;
}

// The imported BOM the entry names once expanded, or null. An entry that
// cannot become an import is only expanded where expanding it fails, so
// that it fails alike.
std::shared_ptr<const Dependency> importOf(const Project::Entry& entry, const PropertyDictionary& properties) {
  if (!mayImport(entry) && !withPropertiesFails(entry, properties)) return nullptr;
  Project::Entry substituted = withProperties(entry, properties);
  return Resolution::isImport(substituted.first, *substituted.second) ? std::move(substituted.second) : nullptr;
}

}  // namespace

std::shared_ptr<const Project> Resolution::cachedProject(const ModuleVersion& key) const {
  const CachedProject* cached = projectCache0().find(key);
  return cached != nullptr ? cached->project : nullptr;
}

ProjectLookup Resolution::projectLookup() const {
  return [cache = projectCache0()](const std::shared_ptr<const Module>& module,
                                   const version::VersionConstraint& constraint) -> std::shared_ptr<const Project> {
    const CachedProject* cached = cache.find({module, constraint});
    return cached != nullptr ? cached->project : nullptr;
  };
}

Resolution::Prelude Resolution::prelude(const Project& project) const {
  // Farthest ancestor first, so that a nearer one's value of a name wins, as
  // it does in the final dependencies of a project.
  std::vector<std::shared_ptr<const Project>> chain = parents(project, projectLookup())->toVector();
  std::vector<const PropertyList*> layers;
  for (auto parent = chain.rbegin(); parent != chain.rend(); ++parent) layers.push_back(&(*parent)->properties());
  // Only profile activation reads the dictionary of the project without
  // its profiles.
  std::vector<Profile> profiles;
  if (!project.profiles().empty()) {
    std::map<std::string, std::string> approximate;
    for (const PropertyList* layer : layers) {
      for (const auto& [name, value] : *layer) approximate.insert_or_assign(name, value);
    }
    for (const auto& [name, value] : projectProperties(project)) approximate.insert_or_assign(name, value);
    profiles = profiles0(project, approximate, osInfo(), jdkVersion0(), userActivations());
  }

  PropertyList own = project.properties();
  for (const Profile& profile : profiles) own.insert(own.end(), profile.properties.begin(), profile.properties.end());
  layers.push_back(&own);
  PropertyDictionary dictionary = projectDictionary(project, layers);
  return Prelude{std::move(chain), std::move(profiles), std::move(own), std::move(dictionary)};
}

Project Resolution::withDependencyManagement(const Project& project) const {
  const Prelude pre = prelude(project);

  std::vector<std::vector<Project::Entry>> dependencyLists{project.dependencies0()};
  std::vector<std::vector<Project::Entry>> managementLists{project.dependencyManagement0()};
  for (const Profile& profile : pre.profiles) {
    dependencyLists.push_back(asEntries(profile.dependencies));
    managementLists.push_back(asEntries(profile.dependencyManagement));
  }
  std::vector<Project::Entry> kept;
  DependencyList imports;
  for (const Project::Entry& entry : addDependencies(dependencyLists)) {
    if (DependencyPtr bom = importOf(entry, pre.dictionary)) {
      imports.push_back(std::move(bom));
    } else {
      kept.push_back(entry);
    }
  }
  for (const Project::Entry& entry : addDependencies(managementLists)) {
    if (DependencyPtr bom = importOf(entry, pre.dictionary)) imports.push_back(std::move(bom));
  }

  std::vector<Overrides> sources;
  std::vector<std::pair<Configuration, DependencyPtr>> own;
  for (const auto& [variant, dependency] : project.dependencyManagement0()) {
    if (isImport(variant, *dependency)) continue;
    Configuration configuration = Configuration::empty;
    if (const auto asConfiguration = variant.asConfiguration()) {
      configuration = *asConfiguration;
    } else if (const auto equivalent = project.depMgmtEquivalentConfigurations().find(*variant.attributes());
               equivalent != project.depMgmtEquivalentConfigurations().end()) {
      configuration = equivalent->second;
    }
    own.emplace_back(configuration, dependency);
  }
  std::vector<std::vector<std::pair<Configuration, DependencyPtr>>> groups{std::move(own)};
  for (const Profile& profile : pre.profiles) {
    auto& group = groups.emplace_back();
    for (const auto& [configuration, dependency] : profile.dependencyManagement) {
      if (configuration != Configuration::import) group.emplace_back(configuration, dependency);
    }
  }
  for (const auto& group : groups) {
    if (group.empty()) continue;
    sources.push_back(Overrides::apply(DependencyManagement::addDependencies({}, group, enableDependencyOverrides())));
  }
  for (const DependencyPtr& bom : imports) {
    const std::shared_ptr<const Project> bomProject = cachedProject({bom->module(), bom->versionConstraint()});
    if (!bomProject) continue;
    Overrides overrides = bomProject->overrides().hasProperties()
                              ? withProperties(bomProject->overrides(), projectDictionary(*bomProject))
                              : bomProject->overrides();
    sources.push_back(bom->endorseStrictVersions() ? overrides.enforceGlobalStrictVersions() : overrides);
  }
  std::shared_ptr<const Project> parent;
  if (project.parent0()) parent = cachedProject(project.parentKey());
  if (parent) {
    sources.push_back(parent->overrides().hasProperties()
                          ? withProperties(parent->overrides(), PropertyDictionary(staticProjectProperties(*parent)))
                          : parent->overrides());
  }

  Project::Fields fields = project.fields();
  if (fields.packagingOpt)
    fields.packagingOpt = Type(substituteProps(fields.packagingOpt->value(), pre.dictionary, false));
  fields.version0 = version::Version(substituteProps(fields.version0.repr(), pre.dictionary, false));
  fields.dependencies0 = std::move(kept);
  if (parent) {
    fields.dependencies0.insert(fields.dependencies0.end(), parent->dependencies0().begin(),
                                parent->dependencies0().end());
    fields.properties = parent->properties();
    fields.properties.insert(fields.properties.end(), pre.ownProperties.begin(), pre.ownProperties.end());
  } else {
    fields.properties = pre.ownProperties;
  }
  fields.dependencyManagement0.clear();
  fields.overrides = Overrides::add(sources);
  return Project(std::move(fields));
}

std::vector<ModuleVersion> Resolution::dependencyManagementRequirements0(const Project& project) const {
  if (project.parent0()) {
    const ModuleVersion& key = project.parentKey();
    if (!projectCache0().contains(key) && !errorCache().contains(key)) return {key};
  }
  if (project.profiles().empty()) {
    bool any = false;
    for (const auto& entry : project.dependencies0()) any = any || mayImport(entry);
    for (const auto& entry : project.dependencyManagement0()) any = any || mayImport(entry);
    if (!any) return {};
  }
  const Prelude pre = prelude(project);
  std::vector<Project::Entry> entries = project.dependencies0();
  entries.insert(entries.end(), project.dependencyManagement0().begin(), project.dependencyManagement0().end());
  for (const Profile& profile : pre.profiles) {
    for (const auto* list : {&profile.dependencies, &profile.dependencyManagement}) {
      const std::vector<Project::Entry> converted = asEntries(*list);
      entries.insert(entries.end(), converted.begin(), converted.end());
    }
  }
  OrderedKeys required;
  for (const Project::Entry& entry : entries) {
    if (const DependencyPtr bom = importOf(entry, pre.dictionary))
      required.add({bom->module(), bom->versionConstraint()});
  }
  return std::move(required).take();
}

std::vector<ModuleVersion> Resolution::dependencyManagementMissing0(const Project& project) const {
  std::vector<ModuleVersion> toFetch = dependencyManagementRequirements0(project);
  if (toFetch.empty()) return {};
  ModuleVersion own{project.module(), version::VersionConstraint::fromVersion(project.version0())};
  // Most often none of what is asked for is there yet, so the walk below
  // would only find each key missing, in order: the requirements hold no
  // key twice.
  if (std::none_of(toFetch.begin(), toFetch.end(), [&](const ModuleVersion& key) {
        return key == own || projectCache0().contains(key) || errorCache().contains(key);
      })) {
    return toFetch;
  }
  OrderedKeys done;
  done.add(own);
  OrderedKeys missing;
  // Each key ends up done or missing once, and is dropped whenever it
  // comes back, so the walk ends.
  while (!toFetch.empty()) {
    std::vector<ModuleVersion> next;
    for (const ModuleVersion& key : toFetch) {
      if (done.contains(key) || missing.contains(key)) continue;
      if (const auto cached = cachedProject(key)) {
        done.add(key);
        const std::vector<ModuleVersion> further = dependencyManagementRequirements0(*cached);
        next.insert(next.end(), further.begin(), further.end());
      } else if (errorCache().contains(key)) {
        done.add(key);
      } else {
        missing.add(key);
      }
    }
    toFetch = std::move(next);
  }
  return std::move(missing).take();
}

}  // namespace dirizada::core
