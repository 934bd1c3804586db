#pragma once
// The inside of a resolution state: its fields and the views it computes
// once. Private to the files that implement Resolution.

#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "dirizada/core/resolution.h"
#include "dirizada/core/resolution_final_dependencies.h"

namespace dirizada::core {

struct Resolution::Reachability {
  /// Each dependency of the merge and of its conflicts, version cleared, is
  /// a node, numbered in the order met; `source` holds one dependency per
  /// node whose cleared version it is.
  std::vector<const Dependency*> source;
  std::vector<bool> isRoot;
  /// Brought in by a node and not dropped.
  std::vector<bool> keptChild;
  /// The node of each merged dependency.
  std::vector<std::uint32_t> nodeOfMerged;

  bool kept(std::size_t node) const { return isRoot[node] || keptChild[node]; }
};

struct Resolution::Views {
  template <class T>
  struct Lazy {
    std::once_flag once;
    std::optional<T> value;

    /// A failed computation leaves it unset, and the next use tries again.
    template <class F>
    const T& get(F&& compute) {
      std::call_once(once, [&] { value.emplace(compute()); });
      return *value;
    }
  };

  Lazy<DependencyList> processedRootDependencies;
  Lazy<TransitiveDependenciesAndErrors> transitiveDependenciesAndErrors;
  Lazy<std::shared_ptr<const MergeResult>> nextDependenciesAndConflicts;
  Lazy<Reachability> reachability;
  Lazy<DependencyHashSet> remainingDependencies;
  Lazy<DependencyList> newDependencies;
  Lazy<std::vector<ModuleVersion>> missingFromCache;
  Lazy<bool> isDone;
  Lazy<Resolution> nextNoMissingUnsafe;
  Lazy<ReverseDependencies> reverseDependencies;
  Lazy<RetainedVersions> retainedVersions;
  Lazy<RetainedVersions> retainedVersionsLoose;
  Lazy<std::vector<BomDependency>> globalBomModuleVersions;
  Lazy<std::vector<BomDependency>> allBomModuleVersions;
  Lazy<bool> hasAllBoms;
  Lazy<Overrides> bomDepMgmtOverrides;
  Lazy<std::size_t> hash;

  // The final dependencies computed on this state; several threads may fill it.
  std::mutex memoMutex;
  std::unordered_map<DependencyPtr, std::shared_ptr<const DependencyList>, DependencySet::PointerHash> memo;
};

struct Resolution::Impl {
  Impl(Fields fields, std::shared_ptr<IncrementalMerge> merging,
       std::shared_ptr<InheritedProperties> inheritedProperties)
      : fields(std::move(fields)), merging(std::move(merging)), inheritedProperties(std::move(inheritedProperties)) {}
  Fields fields;
  mutable Views views;
  // Shared with the states this one steps to, which keep its strategies.
  std::shared_ptr<IncrementalMerge> merging;
  std::shared_ptr<InheritedProperties> inheritedProperties;
};

}  // namespace dirizada::core
