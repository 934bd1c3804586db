#pragma once
// Merging the versions asked for one module into one: a version forced by
// the user wins outright (also through "*" as organization or name);
// otherwise every constraint on the module, and the global strict versions
// that dependencies carry for it, are reconciled by the module's strategy. A
// module whose constraints cannot be reconciled is a conflict and keeps its
// dependencies unchanged.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dirizada/containers/block_list.h"
#include "dirizada/containers/persistent_map.h"
#include "dirizada/containers/pointer_index.h"
#include "dirizada/core/reconciled_constraints.h"
#include "dirizada/version/constraint_reconciliation.h"
#include "dirizada/version/version_constraint.h"
#include "platform/once.h"

namespace dirizada::core {

class Dependency;
class Module;

/// A list of dependencies that the lists made from it share in blocks.
using DependencyBlocks = containers::BlockList<std::shared_ptr<const Dependency>>;
/// Keyed by interned module, so by identity.
using ModuleVersions = std::unordered_map<std::shared_ptr<const Module>, version::VersionConstraint>;
/// "Map(org:name -> constraint, …)" in the order of the modules' texts, so
/// that equal maps print alike.
std::string moduleVersionsText(const ModuleVersions& versions);
/// The version a merge chose for a module, as the very constraint it chose:
/// equal texts may differ in form (eager or lazy), which their text forms
/// show.
struct ChosenVersion {
  version::VersionConstraint constraint;
  bool operator==(const ChosenVersion& other) const { return constraint.sameInstance(other.constraint); }
};
using MergedVersions = containers::PersistentMap<std::shared_ptr<const Module>, ChosenVersion>;

/// The chosen versions by module. A merge keeps them by module in order of
/// first appearance, in blocks that the merges of successive steps share.
/// Only queries after the fix point read them by module, so that map is
/// made on first use.
class ChosenVersions {
 public:
  /// A module and its version, none while it is in conflict.
  using Slot = std::pair<std::shared_ptr<const Module>, std::optional<ChosenVersion>>;
  using Slots = containers::BlockList<Slot>;

  ChosenVersions() = default;
  explicit ChosenVersions(Slots slots) : slots_(std::move(slots)) {}

  /// The version of `module`, or null.
  const ChosenVersion* find(const std::shared_ptr<const Module>& module) const { return byModule().find(module); }
  bool contains(const std::shared_ptr<const Module>& module) const { return find(module) != nullptr; }
  std::size_t size() const { return byModule().size(); }
  bool empty() const { return byModule().empty(); }
  /// Calls `f(module, chosen)` for every module with a version.
  template <class F>
  void forEach(F&& f) const {
    byModule().forEach(f);
  }

 private:
  struct ByModule {
    platform::OnceFlag once;
    MergedVersions map;
  };
  const MergedVersions& byModule() const;

  Slots slots_;
  std::shared_ptr<ByModule> byModule_ = std::make_shared<ByModule>();
};

/// The strategy per module; null means the default one for every module.
using ReconciliationByModule =
    std::shared_ptr<const std::function<version::ConstraintReconciliation(const std::shared_ptr<const Module>&)>>;

struct MergeResult {
  /// The unchanged dependencies of the modules that could not be reconciled.
  std::vector<std::shared_ptr<const Dependency>> conflicts;
  /// The dependencies of every other module, carrying the module's version;
  /// the merges of successive steps share the blocks they have in common.
  DependencyBlocks merged;
  /// The version chosen for each module of `merged`.
  ChosenVersions versions;
  /// When this result extends an earlier one (see IncrementalMerge): that
  /// one, and the dependencies of `merged` it may not hold, in merge order.
  /// Every other dependency of `merged` is one of its `merged`.
  std::weak_ptr<const MergeResult> extends;
  std::vector<const Dependency*> fresh;
};

/// One version per module. Modules come in the order of their first
/// appearance (callers that do not need an order do not rely on it), each
/// module's dependencies in input order.
MergeResult merge0(const std::vector<std::shared_ptr<const Dependency>>& dependencies,
                   const ModuleVersions& forceVersions, const ReconciliationByModule& reconciliation);

/// `merge0` under fixed forced versions and strategies, keeping the last
/// list merged: the states of one resolution mostly merge the list of the
/// state before, or that list with the final dependencies of newly held
/// dependencies after it, and then only the modules those touch are merged
/// again. Safe to share between threads.
class IncrementalMerge {
 public:
  IncrementalMerge(ModuleVersions forceVersions, ReconciliationByModule reconciliation);
  IncrementalMerge(const IncrementalMerge&) = delete;
  IncrementalMerge& operator=(const IncrementalMerge&) = delete;

  using Dependencies = std::vector<std::shared_ptr<const Dependency>>;

  /// What `merge0` gives for `head` followed by `tail` under these
  /// strategies. Taking the two parts spares building the whole list: most
  /// of it is the list merged last time, and parts that are the very lists
  /// merged last time, or blocks of them, are not compared again.
  std::shared_ptr<const MergeResult> merge(std::shared_ptr<const Dependencies> head,
                                           std::shared_ptr<const DependencyBlocks> tail);

 private:
  // A head and a tail read as one list.
  struct Joined {
    std::shared_ptr<const Dependencies> head = std::make_shared<const Dependencies>();
    std::shared_ptr<const DependencyBlocks> tail = std::make_shared<const DependencyBlocks>();
    std::size_t size() const { return head->size() + tail->size(); }
    const std::shared_ptr<const Dependency>& operator[](std::size_t index) const {
      return index < head->size() ? (*head)[index] : (*tail)[index - head->size()];
    }
    // Calls `f(index, dependency)` for each dependency from `index` to `end`.
    template <class F>
    void forEachIn(std::size_t index, std::size_t end, F&& f) const;
  };
  // How many leading dependencies `list` shares with the list merged last.
  std::size_t commonPrefix(const Joined& list) const;
  // How many leading dependencies `list` holds where the list merged last
  // holds them: in the same head, or in blocks of the tail both share.
  std::size_t unmovedPrefix(const Joined& list) const;
  // One module's dependencies in list order, and what the merge keeps of
  // them. The members are their places in the merged list, chained through
  // `nextMember_`, so that a group holds no list of its own.
  struct Group {
    std::shared_ptr<const Module> module;
    std::uint32_t firstMember = 0;
    std::uint32_t lastMember = 0;
    /// None for a conflict.
    std::optional<version::VersionConstraint> version;
    /// The members carrying the version, when some did not; else empty,
    /// and the members are kept as they are.
    std::vector<std::shared_ptr<const Dependency>> kept;
    // The flags last, sharing one word: a merge holds a group per module.
    bool keptAsIs = false;
    bool touched = false;
    // Whether its strategy reconciled the group's constraints: not forced,
    // more than one constraint.
    bool reconciled = false;
  };
  // What a result holds of `kChunk` groups at a time, in group order.
  struct Chunk {
    std::vector<ChosenVersions::Slot> slots;
    Dependencies merged;
    Dependencies conflicts;
  };
  static constexpr std::size_t kChunk = 64;
  // Merges the dependencies from `from` on into the groups, whose last
  // result, unless null, was `extended`.
  void extend(std::size_t from, const std::shared_ptr<const MergeResult>& extended);
  // The version of the group's constraints, `members_` followed by
  // `extra`, under its strategy; none for a conflict.
  std::optional<version::VersionConstraint> reconcile(Group& group, std::span<const version::VersionConstraint> extra);
  // Keeps what the groups reconciled for the merges afresh after them,
  // before their lists go.
  void rememberReconciled();
  std::shared_ptr<const Chunk> chunkOf(std::size_t chunk) const;
  // Calls `f` with each member of `group` in list order.
  template <class F>
  void forEachMember(const Group& group, F&& f) const;
  // Calls `f` with each dependency `group` keeps, carrying its version.
  template <class F>
  void forEachKept(const Group& group, F&& f) const;

  const ModuleVersions forceVersions_;
  const ReconciliationByModule reconciliation_;
  std::mutex mutex_;
  // What the groups of earlier lists reconciled, kept when a list is merged
  // afresh.
  ReconciledConstraints remembered_;
  ReconciledOutcomes outcomes_;
  // The lists merged last, kept whole: the next merge mostly gets them
  // again, or the same tail longer.
  Joined merged_;
  std::vector<Group> groups_;
  containers::PointerIndex groupOf_;
  // By place in the merged list: the place of the next member of its group,
  // and the dependency there, read where the lists merged hold it.
  std::vector<std::uint32_t> nextMember_;
  std::vector<const std::shared_ptr<const Dependency>*> placed_;
  // Scratch lists of one merge, kept for their room.
  std::vector<std::size_t> touched_;
  std::vector<const std::shared_ptr<const Dependency>*> members_;
  std::vector<version::VersionConstraint> constraints_;
  // The global strict versions carried for each module, in carrying order.
  std::unordered_map<std::shared_ptr<const Module>, std::vector<version::VersionConstraint>> overrides_;
  // The chunks of the last result: a merge makes anew only those holding
  // a group it merged again, and shares the others with the results before.
  std::vector<std::shared_ptr<const Chunk>> chunks_;
  std::shared_ptr<const MergeResult> last_;
};
/// The module's strategy, or the default one when none is given.
version::ConstraintReconciliation reconcilerByMod(const std::shared_ptr<const Module>& module,
                                                  const ReconciliationByModule& reconciliation);

}  // namespace dirizada::core
