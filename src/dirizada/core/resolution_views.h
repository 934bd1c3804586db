#pragma once
// The inside of a resolution state: its fields, the views it computes once,
// and what it keeps of the state before it to derive them from. Private to
// the files that implement Resolution; README.md beside it maps which views
// reuse what, and the rule every reuse keeps.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dirizada/containers/block_list.h"
#include "dirizada/containers/pointer_index.h"
#include "dirizada/core/resolution.h"
#include "dirizada/core/resolution_final_dependencies.h"
#include "dirizada/core/versionless_index.h"
#include "platform/failure.h"
#include "platform/once.h"

namespace dirizada::core {

/// Debug builds check the reusing form of each view against its fresh form
/// at every step: a state must answer what a state of the same fields
/// derives afresh (see README.md).
#ifdef NDEBUG
inline constexpr bool kCheckReuse = false;
#else
inline constexpr bool kCheckReuse = true;
#endif

/// Raises the assertion failure of a reuse that gave another answer than
/// the fresh form of `view`.
inline void checkReuse(bool asFresh, std::string_view view) {
  if (!asFresh) {
    throw platform::Failure(platform::kAssertionError,
                            "assertion failed: reusing the state before changed " + std::string(view));
  }
}

struct Resolution::Reachability {
  /// The merge the graph is of.
  std::shared_ptr<const MergeResult> merge;
  /// Each dependency of the merge and of its conflicts is a node, one for
  /// those that differ only in their version, numbered in the order met.
  VersionlessIndex nodes;
  /// The dependencies `nodes` compares with, one list per graph that added
  /// some: the merges they came from may be gone.
  std::vector<std::shared_ptr<const DependencyList>> nodeKeys;
  std::size_t size() const { return nodes.size(); }
  /// A dependency of the node: its clearVersion() is the node's.
  const Dependency* source(std::size_t node) const { return nodes.key(node); }
  /// The merged dependency of each node, null for a conflict.
  std::vector<const Dependency*> bringer;
  /// The node of each dependency of the merge, a list per block of it. A
  /// graph that takes over the nodes of one before shares the lists of the
  /// blocks its merge shares with that one's.
  std::vector<std::shared_ptr<const std::vector<std::uint32_t>>> mergedNodes;
  /// The nodes, in order, whose final dependencies may still change in the
  /// states stepped to from here: they failed or have no project yet.
  std::vector<std::uint32_t> unsettled;
  /// The final dependencies of each node's bringer: those that are nodes,
  /// by number, from `childStarts[node]` to `childStarts[node + 1]`, and the
  /// others, which may become nodes later, the same way (the lists of final
  /// dependencies the states keep hold them).
  std::vector<std::uint32_t> childStarts;
  std::vector<std::uint32_t> children;
  std::vector<std::uint32_t> looseStarts;
  std::vector<const Dependency*> loose;
  // The flags are bytes: the graph is walked whole at every step, and a
  // byte reads and writes in one instruction where a bit takes several.
  std::vector<std::uint8_t> isRoot;
  /// The roots `isRoot` marks, and the places in that list of the roots not
  /// nodes yet: a graph of the same roots looks up only those again.
  std::shared_ptr<const DependencyList> roots;
  std::vector<std::uint32_t> rootsNotNodes;
  /// Sets the three above once the nodes are all in, from the graph before
  /// when it extends to this one and has the same roots; its flags move
  /// over when nothing else holds it.
  void markRoots(std::shared_ptr<const DependencyList> of, Reachability* sameRootsBefore, bool ownsBefore);
  /// Brought in by a node and not dropped.
  std::vector<std::uint8_t> keptChild;

  bool kept(std::size_t node) const { return isRoot[node] || keptChild[node]; }
  /// The sources, version cleared, of the nodes kept as children.
  DependencyHashSet keptChildSources() const;
  /// The merged dependencies kept, each once, in merge order.
  std::vector<const Dependency*> keptInMergeOrder() const;

  /// The graph of `merge` from `roots`, built on `before` when that is the
  /// graph of the merge this one is or extends; from nothing (the fresh
  /// form) when `before` is null or of another merge. The lists of `before`
  /// move over when nothing else holds it.
  static std::shared_ptr<Reachability> of(const Resolution& state, std::shared_ptr<const MergeResult> merge,
                                          std::shared_ptr<const DependencyList> roots,
                                          std::shared_ptr<Reachability> before);

 private:
  // The graph a new one is built on, and how.
  struct Before {
    std::shared_ptr<Reachability> graph;
    bool sameMerge = false;
    bool extending = false;
    // Its lists move over: nothing else holds it.
    bool owned = false;
    // Its node count.
    std::size_t carried = 0;
  };
  // The steps of `of`, in order. Takes over the nodes and bringers of the
  // graph before (and its lists when owned), when this merge extends its.
  Before takeOver(std::shared_ptr<Reachability> before);
  // Numbers the dependencies merged anew and the conflicts; the nodes new
  // or with another bringer, in order when extending.
  std::vector<std::uint32_t> numberNodes(const Before& taken);
  // The node of each merged dependency, block by block.
  void numberMergedBlocks(const Before& taken);
  // The nodes whose final dependencies are followed again, in order.
  std::vector<std::uint32_t> nodesToFollow(const std::vector<std::uint32_t>& changed, const Before& taken) const;
  // The child lists: those taken over up to the first node that changed,
  // then each node's rebuilt from what was followed or what it had.
  void rebuildChildLists(const Before& taken, const std::vector<std::uint32_t>& changed,
                         const std::vector<std::uint32_t>& followedNodes,
                         const std::vector<SharedFinalDependencies>& found);
  // What stays brought in: the children still kept by a kept node or a root.
  void countKept();
};

/// The transitive dependencies of a state and how they were gathered: a
/// next state whose members start with these members takes their final
/// dependencies from here.
struct Resolution::Gathered {
  TransitiveDependenciesAndErrors result;
  /// The set gathered from, which holds the members.
  DependencySet set = DependencySet::empty();
  /// Its minimized set without the conflicts, when some member was one.
  std::optional<std::vector<const Dependency*>> withoutConflicts;
  /// The minimized set without the conflicts, in order; the set keeps them
  /// alive.
  const std::vector<const Dependency*>& members() const {
    return withoutConflicts ? *withoutConflicts : set.minimizedSet();
  }
  /// Where each member's final dependencies end in the result.
  containers::BlockList<std::size_t> ends;
  /// The members whose final dependencies may still change: none were
  /// found (the project may not be fetched yet) or they failed.
  std::vector<std::size_t> unsettled;

  /// The same members with the same final dependencies, errors and ends.
  bool sameGathering(const Gathered& other) const {
    const auto sameErrors = [](const auto& a, const auto& b) {
      return a.first == b.first && a.second.typeName() == b.second.typeName() &&
             a.second.message() == b.second.message();
    };
    return members() == other.members() && result.dependencies == other.result.dependencies &&
           std::equal(result.errors.begin(), result.errors.end(), other.result.errors.begin(),
                      other.result.errors.end(), sameErrors) &&
           ends == other.ends && unsettled == other.unsettled;
  }
};

/// What a state found missing and from what. A next state whose caches
/// hold this one's, with the same members and BOMs and the same merge,
/// misses what is still missing of these, in the same order.
struct Resolution::MissingFound {
  DependencySet members = DependencySet::empty();
  std::shared_ptr<const MergeResult> merge;
  std::vector<BomDependency> boms;
  std::vector<ModuleVersion> missing;
  // The hash of each missing key: the state after a fetch looks them all
  // up again, and hashing them afresh would read the state of each part.
  std::vector<std::size_t> missingHashes;

  void take(OrderedKeys&& keys) {
    missingHashes = keys.hashes();
    missing = std::move(keys).take();
  }
};

struct Resolution::Views {
  template <class T>
  struct Lazy {
    platform::OnceFlag once;
    std::optional<T> value;

    /// A failed computation leaves it unset, and the next use tries again.
    template <class F>
    const T& get(F&& compute) {
      platform::callOnce(once, [&] { value.emplace(compute()); });
      return *value;
    }
    /// The value when computed already, else null; never computes.
    const T* peek() const { return once.completed() ? &*value : nullptr; }
  };

  // Shared with the next states while it stays the same.
  Lazy<std::shared_ptr<const DependencyList>> processedRootDependencies;
  Lazy<std::shared_ptr<const Gathered>> transitiveDependenciesAndErrors;
  Lazy<std::shared_ptr<const MergeResult>> nextDependenciesAndConflicts;
  Lazy<ModuleVersions> reconciledVersions;
  Lazy<std::shared_ptr<Reachability>> reachability;
  Lazy<DependencyHashSet> remainingDependencies;
  Lazy<std::vector<const Dependency*>> newDependencies;
  Lazy<std::shared_ptr<const MissingFound>> missingFromCache;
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
  Lazy<FinalDependenciesContext> finalDependenciesContext;

  // The final dependencies computed on this state, in the order computed,
  // numbered by dependency; several threads may fill it. Null until the
  // first; the caches of the next states share it.
  std::mutex memoMutex;
  std::shared_ptr<FinalDependenciesCache::Entries> memo;
  containers::PointerIndex memoAt;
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
  // What the state this one stepped from gathered, when it had; its
  // projects are all cached here too, so its settled members' final
  // dependencies hold here.
  std::shared_ptr<const Gathered> gatheredBefore;
  // What the states before found missing, when their caches are held here.
  std::shared_ptr<const MissingFound> missingBefore;
  // The graph of the last state before this one that had one; what it
  // followed to the end is in the final-dependencies cache here. This
  // state's own graph takes it, and replaces it for the states stepped to
  // from here; taken atomically, since another thread may step from here
  // meanwhile.
  mutable std::atomic<std::shared_ptr<Reachability>> reachabilityBefore;
};

}  // namespace dirizada::core
