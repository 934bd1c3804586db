#pragma once
// Resolution: one immutable state of a dependency resolution. The driver
// hands it fetched projects and fetch errors, and the state answers what is
// still missing, what its next state is and, once done, what was resolved.
// Every step builds a new state; the projects, caches and sets a state holds
// are persistent structures shared with the states it came from, so a new
// state costs one record, and two states compare mostly by pointer.
//
// Values a state derives (its views) are computed at most once per state,
// on first use, each under its own once-flag; a copy made by a setter starts
// with nothing computed. A state may be queried from several threads at
// once, so the per-state memo table of final dependencies is filled under
// a lock.
//
// A state reuses what the state before it derived wherever that gives the
// same answer as deriving it afresh. README.md beside this file maps the
// engine: what is reused and when, and the one file that holds each rule.

#include <any>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "dirizada/containers/persistent_map.h"
#include "dirizada/core/activation.h"
#include "dirizada/core/artifact_source.h"
#include "dirizada/core/bom_dependency.h"
#include "dirizada/core/configuration_mapping.h"
#include "dirizada/core/coordinates.h"
#include "dirizada/core/dependency.h"
#include "dirizada/core/dependency_set.h"
#include "dirizada/core/final_dependencies_cache.h"
#include "dirizada/core/module_version.h"
#include "dirizada/core/overrides.h"
#include "dirizada/core/project.h"
#include "dirizada/core/project_cache.h"
#include "dirizada/core/resolution_final_dependencies.h"
#include "dirizada/core/resolution_merge.h"
#include "dirizada/core/resolution_parents.h"
#include "dirizada/core/variant_selector.h"
#include "dirizada/version/version.h"

namespace dirizada::core {

class Resolution {
 public:
  using DependencyPtr = std::shared_ptr<const Dependency>;
  using DependencyList = std::vector<DependencyPtr>;
  using DependencyHashSet = std::unordered_set<DependencyPtr, DependencySet::PointerHash>;

  /// A list shared between states, compared by content.
  struct SharedDependencies {
    std::shared_ptr<const DependencyList> list;
    bool operator==(const SharedDependencies& other) const { return list == other.list || *list == *other.list; }
    std::string toString() const;
  };
  /// The messages of a failed fetch, and when they were recorded: the error
  /// list reports them in that order. Only the messages are compared.
  struct CachedErrors {
    std::vector<std::string> messages;
    std::uint64_t order = 0;
    bool operator==(const CachedErrors& other) const { return messages == other.messages; }
    std::string toString() const;
  };

  using ProjectCache = core::ProjectCache;
  using ErrorCache = containers::PersistentMap<ModuleVersion, CachedErrors, ModuleVersionHash, ModuleVersionEqual>;
  using FinalDependenciesCache = core::FinalDependenciesCache;
  using Conflicts = containers::PersistentSet<DependencyPtr, DependencySet::PointerHash, DependencySet::PointerEqual>;
  /// Null for none; compared by identity.
  using Filter = std::shared_ptr<const std::function<bool(const Dependency&)>>;
  using MapDependencies = std::shared_ptr<const std::function<DependencyPtr(const DependencyPtr&)>>;
  using BomModuleVersion = std::pair<std::shared_ptr<const Module>, std::string>;
  using ErrorEntry = std::pair<ModuleVersion, std::vector<std::string>>;
  using ProjectEntry = std::pair<ModuleVersion, CachedProject>;
  using RetainedVersions = std::unordered_map<std::shared_ptr<const Module>, version::Version>;
  using ReverseDependencies = std::unordered_map<DependencyPtr, DependencyList, DependencySet::PointerHash>;
  /// A file of a resolved dependency: a Gradle variant's or the layout's.
  using ArtifactEntry =
      std::tuple<DependencyPtr, std::variant<VariantPublication, std::shared_ptr<const Publication>>, util::Artifact>;

  /// The 23 fields in record order.
  struct Fields {
    /// Held once for all the states of a resolution, which pass it on.
    SharedDependencies rootDependencies{std::make_shared<const DependencyList>()};
    DependencySet dependencySet = DependencySet::empty();
    ModuleVersions forceVersions0;
    Conflicts conflicts;
    ProjectCache projectCache0;
    ErrorCache errorCache;
    FinalDependenciesCache finalDependenciesCache;
    Filter filter;
    ReconciliationByModule reconciliation0;
    Activation::Os osInfo = Activation::Os::empty();
    std::optional<version::Version> jdkVersion0;
    UserActivations userActivations;
    MapDependencies mapDependencies;
    std::vector<Project::Property> extraProperties;
    std::map<std::string, std::string> forceProperties;
    Configuration defaultConfiguration = Configuration::defaultRuntime;
    bool keepProvidedDependencies = false;
    bool forceDepMgmtVersions = false;
    bool enableDependencyOverrides = true;
    /// Older forms of BOM imports; no setter changes them.
    DependencyList bomDependencies;
    std::vector<BomModuleVersion> bomModuleVersions;
    std::vector<BomDependency> boms;
    VariantSelector::AttributesBased defaultVariantAttributes = VariantSelector::AttributesBased::empty0();
  };

  static constexpr std::size_t productArity = 23;
  static constexpr bool enableDependencyOverridesDefault = true;
  /// The main artifact types taken when a caller names none.
  static const std::set<Type>& defaultTypes();

  /// The default state.
  static Resolution apply();
  explicit Resolution(Fields fields);

  const Fields& fields() const;
  const DependencyList& rootDependencies() const { return *fields().rootDependencies.list; }
  const DependencySet& dependencySet() const { return fields().dependencySet; }
  const ModuleVersions& forceVersions0() const { return fields().forceVersions0; }
  const Conflicts& conflicts() const { return fields().conflicts; }
  const ProjectCache& projectCache0() const { return fields().projectCache0; }
  const ErrorCache& errorCache() const { return fields().errorCache; }
  const FinalDependenciesCache& finalDependenciesCache() const { return fields().finalDependenciesCache; }
  const Filter& filter() const { return fields().filter; }
  const ReconciliationByModule& reconciliation0() const { return fields().reconciliation0; }
  const Activation::Os& osInfo() const { return fields().osInfo; }
  const std::optional<version::Version>& jdkVersion0() const { return fields().jdkVersion0; }
  const UserActivations& userActivations() const { return fields().userActivations; }
  const MapDependencies& mapDependencies() const { return fields().mapDependencies; }
  const std::vector<Project::Property>& extraProperties() const { return fields().extraProperties; }
  const std::map<std::string, std::string>& forceProperties() const { return fields().forceProperties; }
  const Configuration& defaultConfiguration() const { return fields().defaultConfiguration; }
  bool keepProvidedDependencies() const { return fields().keepProvidedDependencies; }
  bool forceDepMgmtVersions() const { return fields().forceDepMgmtVersions; }
  bool enableDependencyOverrides() const { return fields().enableDependencyOverrides; }
  const DependencyList& bomDependencies() const { return fields().bomDependencies; }
  const std::vector<BomModuleVersion>& bomModuleVersions() const { return fields().bomModuleVersions; }
  const std::vector<BomDependency>& boms() const { return fields().boms; }
  const VariantSelector::AttributesBased& defaultVariantAttributes() const { return fields().defaultVariantAttributes; }

  Resolution withRootDependencies(DependencyList value) const;
  Resolution withDependencySet(DependencySet value) const;
  Resolution withForceVersions0(ModuleVersions value) const;
  Resolution withConflicts(Conflicts value) const;
  Resolution withProjectCache0(ProjectCache value) const;
  Resolution withErrorCache(ErrorCache value) const;
  Resolution withFinalDependenciesCache(FinalDependenciesCache value) const;
  Resolution withFilter(Filter value) const;
  Resolution withReconciliation0(ReconciliationByModule value) const;
  Resolution withOsInfo(Activation::Os value) const;
  Resolution withJdkVersion0(std::optional<version::Version> value) const;
  Resolution withUserActivations(UserActivations value) const;
  Resolution withMapDependencies(MapDependencies value) const;
  Resolution withExtraProperties(std::vector<Project::Property> value) const;
  Resolution withForceProperties(std::map<std::string, std::string> value) const;
  Resolution withDefaultConfiguration(Configuration value) const;
  Resolution withKeepProvidedDependencies(bool value) const;
  Resolution withForceDepMgmtVersions(bool value) const;
  Resolution withEnableDependencyOverrides(bool value) const;
  Resolution withBoms(std::vector<BomDependency> value) const;
  Resolution withDefaultVariantAttributes(VariantSelector::AttributesBased value) const;

  // ---- The fix-point step.

  /// The members of the dependency set, in the order they were added.
  DependencyList dependencies() const;
  /// The roots with their default configuration and BOM versions; empty
  /// while a BOM of the resolution or of a root is not fetched.
  const DependencyList& processedRootDependencies() const;
  struct TransitiveDependenciesAndErrors {
    std::vector<std::pair<DependencyPtr, VariantError>> errors;
    /// The states of one resolution share the blocks that hold the same
    /// final dependencies.
    DependencyBlocks dependencies;
  };
  /// The final dependencies of the minimized set without the conflicts.
  const TransitiveDependenciesAndErrors& transitiveDependenciesAndErrors() const;
  const DependencyBlocks& transitiveDependencies() const { return transitiveDependenciesAndErrors().dependencies; }
  /// The merge of the processed roots followed by the transitive dependencies.
  const MergeResult& nextDependenciesAndConflicts() const;
  /// The version the merge chose for each module not in conflict.
  const ModuleVersions& reconciledVersions() const;
  /// The dependencies, version cleared, still reachable from a root.
  const DependencyHashSet& remainingDependencies() const;
  /// The merged dependencies that are still reachable, in merge order;
  /// the merge, which the state's views keep, holds them.
  const std::vector<const Dependency*>& newDependencies() const;
  /// The keys of the BOMs and dependencies in neither cache, in the order met.
  const std::vector<ModuleVersion>& missingFromCache() const;
  /// Nothing missing, and one more step would give the same dependencies
  /// and conflicts.
  bool isDone() const;
  /// The next state; meaningful only when nothing is missing.
  const Resolution& nextNoMissingUnsafe() const;
  /// The last state of the steps taken while nothing is missing; this state
  /// itself when something is. An oscillating chain stops after
  /// `kMaxStepsWithoutFetch` steps with a state that is not done.
  Resolution nextIfNoMissing() const;
  static constexpr std::size_t kMaxStepsWithoutFetch = 1000;
  /// These four fields replaced, and the memo table moved into the
  /// final-dependencies cache.
  Resolution copyWithCache(DependencyList rootDependencies, DependencySet dependencySet, Conflicts conflicts,
                           ErrorCache errorCache) const;
  /// The errors added; a later entry for a key wins.
  Resolution addToErrorCache0(const std::vector<ErrorEntry>& entries) const;
  /// The projects completed (properties, then dependency management) and
  /// added. Raises a java.lang.AssertionError when a key is cached already.
  Resolution addToProjectCache0(const std::vector<ProjectEntry>& entries) const;
  /// The project as `addToProjectCache0` completes it in this state.
  CachedProject completeProject(const CachedProject& cached) const;
  /// `addToProjectCache0` of projects completed in this state already.
  Resolution addCompletedToProjectCache0(ProjectCache::Entries completed) const;

  // ---- The effective project model.

  /// The project with its parent, active profiles and imported BOMs folded in.
  std::shared_ptr<const Project> withDependencyManagement(const Project& project) const;
  /// The parent when it is in neither cache; else the BOMs it imports.
  std::vector<ModuleVersion> dependencyManagementRequirements0(const Project& project) const;
  /// Adds to `missing` the requirements, followed through cached projects,
  /// in neither cache; whether the project has any.
  bool dependencyManagementMissing0(const Project& project, OrderedKeys& missing) const;

  // ---- BOM imports.

  static bool isImport(const Variant& variant, const Dependency& dependency);
  /// The BOMs of the whole resolution.
  const std::vector<BomDependency>& globalBomModuleVersions() const;
  /// Those, then the BOMs of every root, root by root.
  const std::vector<BomDependency>& allBomModuleVersions() const;
  bool hasAllBoms() const;
  const Overrides& bomDepMgmtOverrides() const;
  /// The merged management of the listed BOMs that are cached, the first
  /// BOM winning per key.
  Overrides bomEntries(const std::vector<BomDependency>& boms) const;

  // ---- Results and queries.

  /// What the dependency brings in after the filter and mapping; memoised.
  FinalDependencies finalDependencies0(const DependencyPtr& dependency) const;
  /// `finalDependencies0` rewritten by `updated`.
  FinalDependencies dependenciesOf0(const DependencyPtr& dependency, bool withRetainedVersions,
                                    bool withReconciledVersions, bool withFallbackConfiguration) const;
  /// The configurations of the dependency's project: none for a project with
  /// variants, the empty set when it is not fetched (or its module is in
  /// conflict).
  std::optional<ConfigurationSet> configsOf(const Dependency& dependency) const;
  /// What `configsOf` answers, read in place: the project's map of
  /// configurations, an empty map, or null for a project with variants.
  const Project::ConfigurationMap* declaredConfigurations(const Dependency& dependency) const;
  /// Every resolved dependency once, breadth first from the roots.
  DependencyList orderedDependencies0(bool keepOverrides, bool reconciledVersions) const;
  /// Each dependency (version cleared) with those that bring it in.
  const ReverseDependencies& reverseDependencies() const;
  std::vector<ArtifactEntry> dependencyArtifacts0(
      const std::optional<std::vector<Classifier>>& classifiers,
      const std::optional<VariantSelector::AttributesBased>& extraAttributes, bool classpathOrder) const;
  /// The version of the project cached under each reconciled constraint;
  /// raises a java.lang.RuntimeException for a project not cached.
  const RetainedVersions& retainedVersions() const;
  /// The same, the constraint's generated text standing in for a missing project.
  const RetainedVersions& retainedVersionsLoose() const;
  /// The cached fetch errors in the order recorded, then the variant errors.
  std::vector<ErrorEntry> errors0() const;
  /// The minimized set, each member passed through `updated`.
  DependencyList minimizedDependencies(bool withRetainedVersions, bool withReconciledVersions,
                                       bool withFallbackConfiguration) const;
  DependencyPtr updated(const DependencyPtr& dependency, bool withRetainedVersions, bool withReconciledVersions,
                        bool withFallbackConfiguration, bool loose) const;

  // ---- Record operations.

  /// Field `index` (0 to 22); raises std::out_of_range whose message is the index.
  std::any productElement(std::size_t index) const;
  static constexpr const char* productPrefix() { return "Resolution"; }
  /// "Resolution(" + the 23 fields' texts + ")".
  std::string toString() const;
  /// The state's identity.
  std::size_t hashCode() const;
  bool operator==(const Resolution& other) const;
  bool sameInstance(const Resolution& other) const { return impl_ == other.impl_; }

 private:
  struct Impl;
  struct Views;
  explicit Resolution(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}
  template <class T>
  Resolution withField(T Fields::*field, T value) const;
  // A next state of the fix point: same strategies, so what this state
  // remembers of its merges stays valid there; `cachesKept` when its
  // caches hold this state's.
  Resolution successor(Fields fields, bool cachesKept) const;
  // `fields` with the other three replaced and the memo table moved into
  // the final-dependencies cache.
  Resolution copyWithCache(Fields fields, DependencySet dependencySet, Conflicts conflicts, ErrorCache errorCache,
                           bool cachesKept) const;
  Views& views() const;
  FinalDependenciesCache cacheWithMemo() const;
  struct Gathered;
  // The final dependencies of the minimized set without the conflicts,
  // with those of the leading members `before` gathered taken over when
  // given; from nothing (the fresh form) when null.
  std::shared_ptr<const Gathered> gather(const Gathered* before) const;
  // Whether this state's minimized set without conflicts is the one
  // `before` gathered, each member's final dependencies as they were.
  bool gathersAsBefore(const Gathered& before) const;
  struct MissingFound;
  // What is missing, looked for in everything the state holds: the keys of
  // the BOMs, the members and the merged dependencies in neither cache,
  // each once, in the order met. The rule of what is missing lives here.
  std::shared_ptr<const MissingFound> missingAfresh() const;
  // What `missingAfresh` gives, told from what the state before found
  // missing when the steps since can only have narrowed it or added to it
  // in known places; null when they may have done more.
  std::shared_ptr<const MissingFound> missingReusing(const MissingFound& before) const;
  // A finding of this state with nothing found missing yet.
  std::shared_ptr<MissingFound> missingFoundHeader() const;
  // Which merged dependencies are still reachable from a root.
  struct Reachability;
  const Reachability& reachability() const;
  // `finalDependencies0` without copying the list: this state's cache or
  // memo holds it, so it lives as long as the state, and the views that
  // read the lists of every dependency at every step take no reference.
  // The error is held apart: lists of these run as long as the merge, and
  // errors are rare.
  using SharedFinalDependencies = util::Either<std::shared_ptr<const VariantError>, const DependencyList*>;
  SharedFinalDependencies sharedFinalDependencies(const Dependency& dependency) const;
  // The list when it needs no computing (not followed, computed before, or
  // no project fetched yet), else the cached project to compute it from.
  struct KnownFinalDependencies {
    const DependencyList* list = nullptr;
    const CachedProject* project = nullptr;
  };
  // The caller holds the memo's lock.
  KnownFinalDependencies knownFinalDependencies(const Dependency& dependency) const;
  // `sharedFinalDependencies` of a dependency it knows nothing of yet, from
  // the project cached for it.
  SharedFinalDependencies computeFinalDependencies(const Dependency& dependency, const CachedProject& cached) const;
  // What this state gives every computation of final dependencies.
  const FinalDependenciesContext& finalDependenciesContext() const;
  // Whether what `sharedFinalDependencies` gave stays the same in the
  // states stepped to: not when it failed or the project is not fetched yet.
  static bool settles(const SharedFinalDependencies& followed);
  // `sharedFinalDependencies` of each dependency from index `from` on, in
  // order; a dependency listed more than once is computed once.
  std::vector<SharedFinalDependencies> sharedFinalDependenciesOfEach(std::span<const Dependency* const> dependencies,
                                                                     std::size_t from = 0) const;
  // The merge of the processed roots and the transitive dependencies by
  // `merge0` alone: the fresh form of the merge the states share.
  MergeResult mergeAfresh() const;
  // The same dependencies merged, conflicts and chosen versions.
  static bool sameMerge(const MergeResult& a, const MergeResult& b);
  // What `processedRootDependencies` holds, computed afresh.
  DependencyList processRootDependencies() const;
  ProjectLookup projectLookup() const;
  std::shared_ptr<const Project> cachedProject(const ModuleVersionRef& key) const;
  // Whether the key is in the project cache or the error cache.
  bool isCached(const ModuleVersionRef& key) const {
    return projectCache0().contains(key) || errorCache().contains(key);
  }

  // The parent chain, the active profiles and the final dictionary both
  // completion and requirements start from.
  struct Prelude;
  Prelude prelude(const Project& project) const;
  /// The parent's key when it is in neither cache, else null.
  const ModuleVersion* unfetchedParent(const Project& project) const;
  /// The BOMs the project imports, its parent taken as fetched.
  std::vector<ModuleVersion> importedBoms(const Project& project) const;

  std::shared_ptr<const Impl> impl_;
};

}  // namespace dirizada::core
