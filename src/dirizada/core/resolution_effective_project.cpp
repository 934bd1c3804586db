// The effective project model: a fetched project completed with its
// parent, its active profiles and the BOMs it imports, and what the driver
// must fetch before that completion can be done.

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "dirizada/core/resolution.h"
#include "dirizada/core/resolution_dependency_management.h"
#include "dirizada/core/resolution_properties.h"
#include "dirizada/core/resolution_views.h"
#include "dirizada/core/validation.h"

namespace dirizada::core {

namespace {

// The dictionary a project is completed against, built on first use: most
// projects hold no reference that needs it.
class LazyDictionary {
 public:
  /// `parents` nearest first; `withProfiles` only with active profiles: the
  /// project's properties followed by theirs.
  LazyDictionary(const Project& project, std::vector<std::shared_ptr<const Project>> parents,
                 std::optional<PropertyList> withProfiles)
      : project_(&project), parents_(std::move(parents)), withProfiles_(std::move(withProfiles)) {}

  /// The parents whose properties it reads, nearest first.
  const std::vector<std::shared_ptr<const Project>>& parents() const { return parents_; }
  /// The project's properties followed by its active profiles'.
  const PropertyList& ownProperties() const { return withProfiles_ ? *withProfiles_ : project_->properties(); }

  /// Reads the parents' properties and `ownProperties` in place.
  const PropertyDictionary& get() const {
    if (!built_) {
      // Farthest ancestor first, so that a nearer one's value of a name
      // wins, as it does in the final dependencies of a project.
      std::vector<const PropertyList*> layers;
      layers.reserve(parents_.size() + 1);
      for (auto parent = parents_.rbegin(); parent != parents_.rend(); ++parent)
        layers.push_back(&(*parent)->properties());
      layers.push_back(&ownProperties());
      built_.emplace(projectDictionary(*project_, layers));
    }
    return *built_;
  }

  /// Whether no value, declared or derived, holds a "$" or a character a
  /// coordinate refuses: then building cannot fail, and expanding a text
  /// that holds no refused character gives one that holds none either.
  bool givesOnlyPlainValues() const {
    if (!plain_) {
      const auto isPlain = [](const PropertyList& properties) {
        return std::none_of(properties.begin(), properties.end(),
                            [](const Project::Property& property) { return holdsAnyOf(property.second, kNotPlain); });
      };
      plain_ = !ProjectCoordinates(*project_).holdsAnyOf(kNotPlain) && isPlain(ownProperties()) &&
               std::all_of(parents_.begin(), parents_.end(),
                           [&](const std::shared_ptr<const Project>& parent) { return isPlain(parent->properties()); });
    }
    return *plain_;
  }

 private:
  static constexpr char kNotPlain[] = "$/\\";
  static_assert(std::string_view(kNotPlain).substr(1) == Validation::kForbidden);

  const Project* project_;
  std::vector<std::shared_ptr<const Project>> parents_;
  std::optional<PropertyList> withProfiles_;
  mutable std::optional<PropertyDictionary> built_;
  mutable std::optional<bool> plain_;
};

std::vector<Project::Entry> asEntries(const std::vector<Profile::Entry>& entries) {
  std::vector<Project::Entry> converted;
  converted.reserve(entries.size());
  for (const auto& [configuration, dependency] : entries) {
    converted.emplace_back(Variant::Configuration{configuration}, dependency);
  }
  return converted;
}

// The declared list merged with the active profiles' lists of the same
// kind; the declared list itself, uncopied, when no profile is active.
const std::vector<Project::Entry>& withProfiles(const std::vector<Project::Entry>& declared,
                                                const std::vector<Profile>& profiles,
                                                std::vector<Profile::Entry> Profile::*list,
                                                std::vector<Project::Entry>& merged) {
  if (profiles.empty()) return declared;
  std::vector<std::vector<Project::Entry>> lists{declared};
  for (const Profile& profile : profiles) lists.push_back(asEntries(profile.*list));
  merged = addDependencies(lists);
  return merged;
}

// Whether substituting properties could make the entry an import: only a
// configuration text holding a reference can change the answer.
bool mayImport(const Project::Entry& entry) {
  if (const Configuration* configuration = entry.first.configuration())
    return *configuration == Configuration::import || hasProps(configuration->value());
  return Resolution::isImport(entry.first, *entry.second);
}

// Whether expanding the entry raises. Plain values cannot make a version
// or module text refused that is not refused as written, so most entries
// need no dictionary.
bool expandingFails(const Project::Entry& entry, const LazyDictionary& properties) {
  const Dependency& dependency = *entry.second;
  const auto refused = [](const std::string& text) { return holdsAnyOf(text, Validation::kForbidden); };
  const Module& module = *dependency.module();
  if (properties.givesOnlyPlainValues() && !refused(dependency.versionConstraint().asString()) &&
      (!module.hasProperties() || (!refused(module.organization().value()) && !refused(module.name().value())))) {
    return false;
  }
  return withPropertiesFails(entry, properties.get());
}

// The imported BOM the entry names once expanded, or null. An entry that
// cannot become an import is only expanded where expanding it fails, so
// that it fails alike; one without references expands to itself.
std::shared_ptr<const Dependency> importOf(const Project::Entry& entry, const LazyDictionary& properties) {
  if (!mayImport(entry) && (!entry.second->hasProperties() || !expandingFails(entry, properties))) return nullptr;
  Project::Entry substituted = withProperties(entry, properties.get());
  return Resolution::isImport(substituted.first, *substituted.second) ? std::move(substituted.second) : nullptr;
}

}  // namespace

struct Resolution::Prelude {
  std::vector<Profile> profiles;
  /// Holds the parents found.
  LazyDictionary dictionary;
};

std::shared_ptr<const Project> Resolution::cachedProject(const ModuleVersionRef& key) const {
  const CachedProject* cached = projectCache0().find(key);
  return cached != nullptr ? cached->project : nullptr;
}

ProjectLookup Resolution::projectLookup() const {
  return [cache = projectCache0()](const std::shared_ptr<const Module>& module,
                                   const version::VersionConstraint& constraint) -> std::shared_ptr<const Project> {
    const CachedProject* cached =
        cache.find(ModuleVersionRef{module, constraint, moduleVersionHash(*module, constraint)});
    return cached != nullptr ? cached->project : nullptr;
  };
}

Resolution::Prelude Resolution::prelude(const Project& project) const {
  const ProjectLookup lookup = [this](const std::shared_ptr<const Module>& module,
                                      const version::VersionConstraint& constraint) {
    return cachedProject({module, constraint, moduleVersionHash(*module, constraint)});
  };
  std::vector<std::shared_ptr<const Project>> parents = parentProjects(project, lookup);
  // Only profile activation reads the dictionary of the project without
  // its profiles; a nearer parent's value of a name wins.
  std::vector<Profile> profiles;
  if (!project.profiles().empty()) {
    std::map<std::string, std::string> approximate;
    for (auto parent = parents.rbegin(); parent != parents.rend(); ++parent) {
      for (const auto& [name, value] : (*parent)->properties()) approximate.insert_or_assign(name, value);
    }
    for (const auto& [name, value] : projectProperties(project)) approximate.insert_or_assign(name, value);
    profiles = profiles0(project, approximate, osInfo(), jdkVersion0(), userActivations());
  }

  std::optional<PropertyList> withProfiles;
  if (!profiles.empty()) {
    withProfiles = project.properties();
    for (const Profile& profile : profiles) {
      withProfiles->insert(withProfiles->end(), profile.properties.begin(), profile.properties.end());
    }
  }
  return Prelude{std::move(profiles), LazyDictionary(project, std::move(parents), std::move(withProfiles))};
}

std::shared_ptr<const Project> Resolution::withDependencyManagement(const Project& project) const {
  const Prelude pre = prelude(project);

  std::vector<Project::Entry> mergedDependencies;
  std::vector<Project::Entry> mergedManagement;
  const std::vector<Project::Entry>& dependencies =
      withProfiles(project.dependencies0(), pre.profiles, &Profile::dependencies, mergedDependencies);
  const std::vector<Project::Entry>& management =
      withProfiles(project.dependencyManagement0(), pre.profiles, &Profile::dependencyManagement, mergedManagement);
  // The chain's first link is the parent when the chain found it.
  const std::vector<std::shared_ptr<const Project>>& parents = pre.dictionary.parents();
  std::shared_ptr<const Project> parent = parents.empty() ? nullptr : parents.front();
  if (!parent && project.parent0()) parent = cachedProject(ModuleVersionRef::of(project.parentKey()));
  std::vector<Project::Entry> kept;
  kept.reserve(dependencies.size());
  DependencyList imports;
  for (const Project::Entry& entry : dependencies) {
    if (DependencyPtr bom = importOf(entry, pre.dictionary)) {
      imports.push_back(std::move(bom));
    } else {
      kept.push_back(entry);
    }
  }
  for (const Project::Entry& entry : management) {
    if (DependencyPtr bom = importOf(entry, pre.dictionary)) imports.push_back(std::move(bom));
  }

  // The sources merged in turn, earlier ones winning, as `Overrides::add`
  // merges a list of them.
  Overrides overrides = Overrides::empty();
  const auto addSource = [&](const Overrides& source) { overrides = Overrides::add(overrides, source); };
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
  const auto addGroup = [&](const std::vector<std::pair<Configuration, DependencyPtr>>& group) {
    if (group.empty()) return;
    addSource(Overrides::apply(DependencyManagement::addDependencies({}, group, enableDependencyOverrides())));
  };
  addGroup(own);
  for (const Profile& profile : pre.profiles) {
    std::vector<std::pair<Configuration, DependencyPtr>> group;
    for (const auto& [configuration, dependency] : profile.dependencyManagement) {
      if (configuration != Configuration::import) group.emplace_back(configuration, dependency);
    }
    addGroup(group);
  }
  for (const DependencyPtr& bom : imports) {
    const std::shared_ptr<const Project> bomProject = cachedProject(bom->moduleVersion());
    if (!bomProject) continue;
    Overrides imported = bomProject->overrides().hasProperties()
                             ? withProperties(bomProject->overrides(), projectDictionary(*bomProject))
                             : bomProject->overrides();
    addSource(bom->endorseStrictVersions() ? imported.enforceGlobalStrictVersions() : imported);
  }
  if (parent) {
    addSource(parent->overrides().hasProperties()
                  ? withProperties(parent->overrides(), PropertyDictionary(staticProjectProperties(*parent)))
                  : parent->overrides());
  }

  const PropertyList& ownProperties = pre.dictionary.ownProperties();
  PropertyList properties;
  if (parent) {
    properties.reserve(parent->properties().size() + ownProperties.size());
    properties.insert(properties.end(), parent->properties().begin(), parent->properties().end());
    // The project's own declaration of a dependency replaces its parent's
    // of the same key: a child may change a scope, an optional flag or
    // exclusions it inherits.
    if (!parent->dependencies0().empty()) kept = addDependencies({parent->dependencies0(), std::move(kept)});
  }
  properties.insert(properties.end(), ownProperties.begin(), ownProperties.end());
  Project::Fields fields = project.fieldsWith(std::move(kept), {}, std::move(properties), std::move(overrides));
  if (fields.packagingOpt && hasProps(fields.packagingOpt->value()))
    fields.packagingOpt = Type(substituteProps(fields.packagingOpt->value(), pre.dictionary.get(), false));
  if (hasProps(fields.version0.repr()))
    fields.version0 = version::Version(substituteProps(fields.version0.repr(), pre.dictionary.get(), false));
  // Made in place: a project moved leaves fresh derived state behind.
  return std::make_shared<const Project>(std::move(fields), project);
}

const ModuleVersion* Resolution::unfetchedParent(const Project& project) const {
  if (!project.parent0()) return nullptr;
  const ModuleVersion& key = project.parentKey();
  if (isCached(ModuleVersionRef::of(key))) return nullptr;
  return &key;
}

std::vector<ModuleVersion> Resolution::importedBoms(const Project& project) const {
  if (project.profiles().empty()) {
    bool any = false;
    for (const auto& entry : project.dependencies0()) any = any || mayImport(entry);
    for (const auto& entry : project.dependencyManagement0()) any = any || mayImport(entry);
    if (!any) return {};
  }
  const Prelude pre = prelude(project);
  OrderedKeys required;
  const auto require = [&](const std::vector<Project::Entry>& entries) {
    for (const Project::Entry& entry : entries) {
      if (const DependencyPtr bom = importOf(entry, pre.dictionary)) required.add(bom->moduleVersion());
    }
  };
  require(project.dependencies0());
  require(project.dependencyManagement0());
  for (const Profile& profile : pre.profiles) {
    require(asEntries(profile.dependencies));
    require(asEntries(profile.dependencyManagement));
  }
  return std::move(required).take();
}

std::vector<ModuleVersion> Resolution::dependencyManagementRequirements0(const Project& project) const {
  if (const ModuleVersion* parent = unfetchedParent(project)) return {*parent};
  return importedBoms(project);
}

bool Resolution::dependencyManagementMissing0(const Project& project, OrderedKeys& missing) const {
  // The project itself counts as done; its key is only made where a
  // requirement could be it.
  const auto isOwn = [&](const ModuleVersion& key) {
    return key.first == project.module() && key.second == version::VersionConstraint::fromVersion(project.version0());
  };
  // An unfetched parent is the one requirement, and it is missing unless
  // it is the project itself.
  if (const ModuleVersion* parent = unfetchedParent(project)) {
    if (isOwn(*parent)) return false;
    missing.add(*parent);
    return true;
  }
  std::vector<ModuleVersion> toFetch = importedBoms(project);
  if (toFetch.empty()) return false;
  // Most often none of what is asked for is there yet, so the walk below
  // would only find each key missing, in order: the requirements hold no
  // key twice.
  if (std::none_of(toFetch.begin(), toFetch.end(),
                   [&](const ModuleVersion& key) { return isCached(ModuleVersionRef::of(key)) || isOwn(key); })) {
    for (const ModuleVersion& key : toFetch) missing.add(key);
    return true;
  }
  OrderedKeys done;
  done.add(ModuleVersion{project.module(), version::VersionConstraint::fromVersion(project.version0())});
  // Keys others miss too count as this project's: `found` is whether any
  // was met, whether or not `missing` had it already.
  bool found = false;
  // Each key ends up done or missing once, and is dropped whenever it
  // comes back, so the walk ends.
  while (!toFetch.empty()) {
    std::vector<ModuleVersion> next;
    for (const ModuleVersion& entry : toFetch) {
      const ModuleVersionRef key = ModuleVersionRef::of(entry);
      if (done.contains(key)) continue;
      if (missing.contains(key)) {
        found = true;
        continue;
      }
      if (const auto cached = cachedProject(key)) {
        done.add(key);
        const std::vector<ModuleVersion> further = dependencyManagementRequirements0(*cached);
        next.insert(next.end(), further.begin(), further.end());
      } else if (errorCache().contains(key)) {
        done.add(key);
      } else {
        missing.add(key);
        found = true;
      }
    }
    toFetch = std::move(next);
  }
  return found;
}

}  // namespace dirizada::core
