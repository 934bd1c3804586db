// The fix-point step: what a state still misses, what its next state is,
// when it is done, and how fetched projects and errors enter it.

#include <algorithm>
#include <atomic>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "dirizada/containers/pointer_index.h"
#include "dirizada/core/resolution.h"
#include "dirizada/core/resolution_views.h"
#include "platform/failure.h"

namespace dirizada::core {

namespace {

// The counter is shared by the whole process and hands out the value before the increment, so the
// first caller gets 0. Atomic increments alone make the numbers distinct across threads. Relaxed
// ordering is enough because no other data is published through the counter.
std::uint64_t nextErrorOrder() {
  static std::atomic<std::uint64_t> counter{0};
  return counter.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

Resolution::DependencyList Resolution::dependencies() const { return dependencySet().members(); }

// The list sits behind a shared pointer so that the merge can be handed this very list and
// recognise it by identity. The reference returned stays valid as long as the view does.
const Resolution::DependencyList& Resolution::processedRootDependencies() const {
  return *views().processedRootDependencies.get(
      [this] { return std::make_shared<const DependencyList>(processRootDependencies()); });
}

// Gives one entry per root, in root order, with its version settled from the BOMs. While some BOM
// is still not there the list is empty, since a version chosen without it could turn out wrong.
Resolution::DependencyList Resolution::processRootDependencies() const {
  DependencyList roots;
  if (!hasAllBoms()) return roots;
  const Overrides& global = bomDepMgmtOverrides();
  for (const DependencyPtr& root : rootDependencies()) {
    const DependencyPtr configured = withDefaultConfig(root, defaultConfiguration());
    if (global.nonEmpty()) {
      const DependencyPtr managed = configured->addOverrides(global);
      const auto entry = global.get(managed->depManagementKey());
      // An empty constraint text counts as no version stated. With a global entry of 1.4, a root
      // stating 1.2 keeps 1.2 and a root stating nothing gets 1.4.
      const bool stated = !managed->versionConstraint().asString().empty();
      roots.push_back(!stated && entry ? managed->withVersionConstraint(entry->versionConstraint()) : managed);
      continue;
    }
    // Without resolution-wide BOMs a root takes its own BOMs' versions;
    // those forcing their versions win over a version the root states.
    const Overrides own = bomEntries(configured->boms());
    // The forcing BOMs are also part of `own`, so their entries reach the root as overrides too.
    // This second list only decides which version wins.
    std::vector<BomDependency> forcing;
    for (const BomDependency& bom : configured->boms()) {
      if (bom.forceOverrideVersions()) forcing.push_back(bom);
    }
    const Overrides forced = bomEntries(forcing);
    const DependencyPtr managed = configured->addOverrides(own);
    const DependencyManagement::Key& key = managed->depManagementKey();
    // The order of these cases is the precedence: forced entry, stated version, own entry,
    // nothing. With a BOM entry of 1.5, a root stating 1.2 becomes 1.5 if that BOM forces and
    // stays 1.2 if it does not. A root stating nothing becomes 1.5 either way.
    if (const auto entry = forced.get(key)) {
      roots.push_back(managed->withVersionConstraint(entry->versionConstraint()));
    } else if (!managed->versionConstraint().asString().empty()) {
      roots.push_back(managed);
    } else if (const auto ownEntry = own.get(key)) {
      roots.push_back(managed->withVersionConstraint(ownEntry->versionConstraint()));
    } else {
      roots.push_back(managed);
    }
  }
  return roots;
}

// Tells whether gathering now would give what `before` holds, so that it can be shared whole
// instead of built again. A false answer only costs a call to `gather`, which may still reuse a
// prefix. Earlier errors rule sharing out at once, because the failed members have to be looked up
// again.
bool Resolution::gathersAsBefore(const Gathered& before) const {
  if (!before.result.errors.empty()) return false;
  const std::vector<const Dependency*>& members = before.members();
  // With conflicts on either side the current members exist only as a filtered walk, so they are
  // compared one by one, by address, without building the list.
  if (before.withoutConflicts || !conflicts().empty()) {
    std::size_t index = 0;
    for (const Dependency* dependency : dependencySet().minimizedSet()) {
      if (conflicts().contains(dependency)) continue;
      // The bound is tested first, as the current state may have more members than were held
      // before.
      if (index == members.size() || members[index] != dependency) return false;
      ++index;
    }
    // The walk may also end early: with [a, b, c] held before and only a and b now, `index` stops
    // at 2 and the gathering differs.
    if (index != members.size()) return false;
  } else if (!before.set.sameInstance(dependencySet()) && dependencySet().minimizedSet() != members) {
    // Without conflicts on either side the members are the minimized sets;
    // after a fetch a state mostly holds the very set gathered from.
    return false;
  }
  // Those that had no final dependencies must still have none.
  for (const std::size_t unsettled : before.unsettled) {
    // The stored index fits the current state as well, because the member lists were just found
    // equal. As `before` has no errors here, each unsettled member is one that had an empty list.
    const SharedFinalDependencies followed = sharedFinalDependencies(*members[unsettled]);
    if (followed.isLeft() || !followed.right()->empty()) return false;
  }
  return true;
}

const Resolution::TransitiveDependenciesAndErrors& Resolution::transitiveDependenciesAndErrors() const {
  return views()
      .transitiveDependenciesAndErrors
      .get([this] {
        const Gathered* before = impl_->gatheredBefore.get();
        // Sharing the earlier pointer, not a copy, keeps the dependency list at the same address,
        // which lets the merge skip comparing it.
        std::shared_ptr<const Gathered> gathered =
            before != nullptr && gathersAsBefore(*before) ? impl_->gatheredBefore : gather(before);
        if constexpr (kCheckReuse) {
          if (before != nullptr)
            checkReuse(gathered->sameGathering(*gather(nullptr)), "transitiveDependenciesAndErrors");
        }
        return gathered;
      })
      ->result;
}

// Builds the lists by keeping a prefix of `before` and looking up the rest; null means nothing is
// kept. Say the members [a, b, c] had ends [2, 2, 5], so b was unsettled, and d now follows. If b
// still has nothing, three members and five dependencies are kept and only d is looked up. If b
// now has some, one member and two dependencies are kept, and b, c and d are looked up.
std::shared_ptr<const Resolution::Gathered> Resolution::gather(const Gathered* before) const {
  auto gathered = std::make_shared<Gathered>();
  gathered->set = dependencySet();
  // Left unset when there are no conflicts, in which case `members()` reads the set's own
  // minimized list without a copy. It must be filled before `members` is taken below.
  if (!conflicts().empty()) {
    std::vector<const Dependency*>& members = gathered->withoutConflicts.emplace();
    members.reserve(dependencySet().minimizedSet().size());
    for (const Dependency* dependency : dependencySet().minimizedSet()) {
      if (!conflicts().contains(dependency)) members.push_back(dependency);
    }
  }
  const std::vector<const Dependency*>& members = gathered->members();
  // Members held before keep their final dependencies unless they had
  // none or failed; from the first of those that now has some, and for
  // the members after the ones held before, they are looked up. What
  // stays is taken over in the blocks of the lists before.
  std::size_t reused = 0;
  std::size_t end = 0;
  if (before != nullptr) {
    const std::vector<const Dependency*>& membersBefore = before->members();
    const std::size_t common = std::min(members.size(), membersBefore.size());
    while (reused < common && members[reused] == membersBefore[reused]) ++reused;
    // The unsettled indexes were stored in ascending order, so the first one at or beyond the kept
    // prefix ends the search.
    for (const std::size_t index : before->unsettled) {
      if (index >= reused) break;
      const SharedFinalDependencies followed = sharedFinalDependencies(*members[index]);
      // A list appearing here would shift everything after it, so the prefix must end just before
      // this member. The loop below then handles the member itself, which is why it is not
      // recorded as unsettled here.
      if (followed.isRight() && !followed.right()->empty()) {
        reused = index;
        break;
      }
      gathered->unsettled.push_back(index);
      // Only the dependencies and ends are carried over by the builders. Errors start empty, so
      // those of the kept members are entered again here, ahead of any from later members.
      if (followed.isLeft()) {
        gathered->result.errors.emplace_back(members[index]->shared_from_this(), *followed.left());
      }
    }
    // The end of the last kept member is also the number of dependencies in the whole kept prefix.
    end = reused == 0 ? 0 : before->ends[reused - 1];
  }
  // The result starts at member `reused`, hence the `index - reused` below.
  const std::vector<SharedFinalDependencies> found = sharedFinalDependenciesOfEach(members, reused);
  DependencyBlocks::Builder dependencies;
  containers::BlockList<std::size_t>::Builder ends;
  if (before != nullptr) {
    dependencies = DependencyBlocks::Builder(before->result.dependencies, end);
    ends = containers::BlockList<std::size_t>::Builder(before->ends, reused);
  }
  for (std::size_t index = reused; index < members.size(); ++index) {
    const SharedFinalDependencies& followed = found[index - reused];
    if (followed.isLeft()) {
      gathered->result.errors.emplace_back(members[index]->shared_from_this(), *followed.left());
    } else {
      dependencies.append(followed.right()->begin(), followed.right()->end());
    }
    // A failed member and one with an empty list are both unsettled, since a later state may find
    // dependencies for either.
    if (followed.isLeft() || followed.right()->empty()) gathered->unsettled.push_back(index);
    // An end is stored even for a member that added nothing. The list thus keeps one entry per
    // member, which the lookup of `ends[reused - 1]` depends on.
    ends.push_back(dependencies.size());
  }
  gathered->result.dependencies = std::move(dependencies).take();
  gathered->ends = std::move(ends).take();
  return std::shared_ptr<const Gathered>(std::move(gathered));
}

// Merges the processed roots with the transitive dependencies. Both views have to be computed
// before they are peeked at, because `peek` computes nothing and gives null for a view not yet
// filled.
const MergeResult& Resolution::nextDependenciesAndConflicts() const {
  return *views().nextDependenciesAndConflicts.get([this] {
    // The lists as the views hold them, so that a merge given the very lists
    // it merged last compares nothing.
    processedRootDependencies();
    transitiveDependencies();
    const std::shared_ptr<const Gathered>& gathered = *views().transitiveDependenciesAndErrors.peek();
    // The second argument points at the dependency list inside `gathered` but shares ownership of
    // the whole structure, so a merger that holds on to the list keeps its owner alive.
    std::shared_ptr<const MergeResult> merged =
        impl_->merging->merge(*views().processedRootDependencies.peek(),
                              std::shared_ptr<const DependencyBlocks>(gathered, &gathered->result.dependencies));
    if constexpr (kCheckReuse) checkReuse(sameMerge(*merged, mergeAfresh()), "nextDependenciesAndConflicts");
    return merged;
  });
}

// The fresh form against which debug builds check the incremental merge. Roots come before
// transitive dependencies, the same order in which the two lists are passed there.
MergeResult Resolution::mergeAfresh() const {
  DependencyList all = processedRootDependencies();
  all.insert(all.end(), transitiveDependencies().begin(), transitiveDependencies().end());
  return merge0(all, forceVersions0(), reconciliation0());
}

// Merged lists and conflicts are compared in order. Versions are compared regardless of iteration
// order, with modules matched by address and constraints by their text.
bool Resolution::sameMerge(const MergeResult& a, const MergeResult& b) {
  const auto versionsOf = [](const MergeResult& merge) {
    std::map<const Module*, std::string> versions;
    merge.versions.forEach([&](const std::shared_ptr<const Module>& module, const ChosenVersion& chosen) {
      versions.emplace(module.get(), chosen.constraint.asString());
    });
    return versions;
  };
  return a.merged == b.merged && a.conflicts == b.conflicts && versionsOf(a) == versionsOf(b);
}

const ModuleVersions& Resolution::reconciledVersions() const {
  return views().reconciledVersions.get([this] {
    ModuleVersions versions;
    nextDependenciesAndConflicts().versions.forEach(
        [&](const std::shared_ptr<const Module>& module, const ChosenVersion& chosen) {
          versions.emplace(module, chosen.constraint);
        });
    return versions;
  });
}

// Maps each child to the merged dependencies that bring it in, with versions cleared on both
// sides. If a:1 and b:2 are merged and a asks for b:1, the entry for b lists a. Parents appear in
// merge order, and a parent asking for both b:1 and b:2 is listed twice.
const Resolution::ReverseDependencies& Resolution::reverseDependencies() const {
  return views().reverseDependencies.get([this] {
    const MergeResult& next = nextDependenciesAndConflicts();
    std::vector<const Dependency*> merged;
    merged.reserve(next.merged.size());
    for (const DependencyPtr& dependency : next.merged) merged.push_back(dependency.get());
    // Conflicts count as known children too, though only merged dependencies act as parents. A
    // child that is neither is left out of the map.
    DependencyHashSet known;
    for (const Dependency* dependency : merged) known.insert(dependency->clearVersion());
    for (const DependencyPtr& dependency : next.conflicts) known.insert(dependency->clearVersion());
    ReverseDependencies reverse;
    const std::vector<SharedFinalDependencies> childrenOfMerged = sharedFinalDependenciesOfEach(merged);
    for (std::size_t index = 0; index < merged.size(); ++index) {
      const SharedFinalDependencies& children = childrenOfMerged[index];
      // A parent whose final dependencies failed contributes nothing here; its error is not raised
      // by this view.
      if (children.isLeft()) continue;
      const DependencyPtr bareParent = merged[index]->clearVersion();
      for (const DependencyPtr& child : *children.right()) {
        DependencyPtr bareChild = child->clearVersion();
        if (known.contains(bareChild)) reverse[std::move(bareChild)].push_back(bareParent);
      }
    }
    return reverse;
  });
}

// Tries to derive the answer from an earlier state first. A null from `missingReusing` means that
// its conditions do not hold, not that nothing is missing.
const std::vector<ModuleVersion>& Resolution::missingFromCache() const {
  return views()
      .missingFromCache
      .get([this] {
        const MissingFound* before = impl_->missingBefore.get();
        std::shared_ptr<const MissingFound> found = before != nullptr ? missingReusing(*before) : nullptr;
        if (found == nullptr) return missingAfresh();
        if constexpr (kCheckReuse) checkReuse(found->missing == missingAfresh()->missing, "missingFromCache");
        return found;
      })
      ->missing;
}

// Records what the search is based on, for a later state to compare with, and leaves both result
// lists for the caller to fill. The merge is forced first so that `peek` has a value to give.
std::shared_ptr<Resolution::MissingFound> Resolution::missingFoundHeader() const {
  const std::vector<BomDependency>& boms = allBomModuleVersions();
  nextDependenciesAndConflicts();
  return std::make_shared<MissingFound>(
      MissingFound{dependencySet(), *views().nextDependenciesAndConflicts.peek(), boms, {}, {}});
}

// Looks at everything: BOMs first, then members, then merged dependencies. `missingReusing` has to
// give its keys in this same order, as the debug check compares the two lists directly.
std::shared_ptr<const Resolution::MissingFound> Resolution::missingAfresh() const {
  std::shared_ptr<MissingFound> found = missingFoundHeader();
  // Most dependencies are merged ones held already, and most are cached:
  // each is looked up once, and only the members missing are put in order.
  containers::PointerIndex looked;
  // The predicate remembers what it has seen, so asking twice about one dependency gives false the
  // second time. A merged dependency that is also a member is thus dealt with in the member pass.
  const auto isMissing = [&](const Dependency& dependency) {
    return looked.add(&dependency).second && !isCached(dependency.moduleVersion());
  };
  OrderedKeys missing;
  for (const BomDependency& bom : found->boms) {
    const ModuleVersionRef key = ModuleVersionRef::of(bom.moduleVersionConstraint());
    if (!isCached(key)) missing.add(key);
  }
  for (const DependencyPtr& dependency : dependencySet().members(isMissing)) missing.add(dependency->moduleVersion());
  for (const DependencyPtr& dependency : found->merge->merged) {
    if (isMissing(*dependency)) missing.add(dependency->moduleVersion());
  }
  found->take(std::move(missing));
  return found;
}

// Gives null whenever the shortcuts below cannot vouch for the full answer. Other BOMs are such a
// case, since their modules may not have been looked at before.
std::shared_ptr<const Resolution::MissingFound> Resolution::missingReusing(const MissingFound& before) const {
  std::shared_ptr<MissingFound> found = missingFoundHeader();
  if (before.boms != found->boms) return nullptr;
  // After a fetch a state mostly holds what the state before held: then
  // only what that state missed can be missing still.
  if (before.merge == found->merge && before.members.sameInstance(found->members)) {
    // Keys still missing keep their relative order: if [x, y, z] were missing and y was fetched,
    // [x, z] remains. The hashes are copied in step, so that both lists stay parallel for the next
    // state.
    for (std::size_t index = 0; index < before.missing.size(); ++index) {
      const ModuleVersion& key = before.missing[index];
      const std::size_t hash = before.missingHashes[index];
      if (isCached({key.first, key.second, hash})) continue;
      found->missing.push_back(key);
      found->missingHashes.push_back(hash);
    }
    return found;
  }
  // A step from a state that missed nothing: what that state looked at is
  // cached, so only the members the step added and the dependencies its
  // merge merged again, none when it is the same merge, can be missing,
  // and they keep their order.
  const std::vector<const Dependency*>* added = found->members.addedTo(before.members);
  const bool sameMerge = found->merge == before.merge;
  // `extends` is a weak pointer, but `before.merge` keeps the earlier merge alive, so the lock
  // succeeds if this merge extends that one. A merge extending any other gives a different address
  // and falls back to the full search.
  if (!before.missing.empty() || added == nullptr || !(sameMerge || found->merge->extends.lock() == before.merge)) {
    return nullptr;
  }
  // An empty list with static lifetime gives the reference below something to bind to when no
  // dependency was merged again.
  static const std::vector<const Dependency*> kNoneMerged;
  const std::vector<const Dependency*>& merged = sameMerge ? kNoneMerged : found->merge->fresh;
  OrderedKeys missing(added->size() + merged.size());
  // Added members go before freshly merged dependencies, matching the order of the full search.
  for (const std::vector<const Dependency*>* fresh : {added, &merged}) {
    for (const Dependency* dependency : *fresh) {
      const ModuleVersionRef key = dependency->moduleVersion();
      if (!isCached(key)) missing.add(key);
    }
  }
  found->take(std::move(missing));
  return found;
}

// Tells whether another step would change nothing. A state that still misses projects is not done,
// whatever its dependencies look like.
bool Resolution::isDone() const {
  return views().isDone.get([this] {
    if (!missingFromCache().empty()) return false;
    // The next state, when made already, holds exactly the next
    // dependencies and conflicts, and its set is this one when that holds
    // exactly those too.
    if (const Resolution* next = views().nextNoMissingUnsafe.peek()) {
      return next->dependencySet().sameInstance(dependencySet()) && next->conflicts() == conflicts();
    }
    // The next dependencies and conflicts, each once, must be exactly the
    // members and the conflicts held. The lists hold addresses or handles;
    // `&*` gives the address of either.
    const auto holdsExactly = [](const auto& held, const auto&... lists) {
      containers::PointerIndex distinct(held.size());
      const auto allHeld = [&](const auto& list) {
        return std::all_of(list.begin(), list.end(), [&](const auto& dependency) {
          const Dependency* address = &*dependency;
          return !distinct.add(address).second || held.contains(address);
        });
      };
      return (allHeld(lists) && ...) && distinct.size() == held.size();
    };
    const DependencyList& conflicting = nextDependenciesAndConflicts().conflicts;
    // Conflicts are counted in both checks because the next dependency set contains them along
    // with the new dependencies.
    return holdsExactly(dependencySet(), newDependencies(), conflicting) && holdsExactly(conflicts(), conflicting);
  });
}

// Builds the next state without checking that nothing is missing; that is left to the caller, as
// `nextIfNoMissing` does before each step. The result is kept in a view, so repeated calls give
// the same state.
const Resolution& Resolution::nextNoMissingUnsafe() const {
  return views().nextNoMissingUnsafe.get([this] {
    const DependencyList& conflicting = nextDependenciesAndConflicts().conflicts;
    // Stays empty when there are no conflicts, and the new dependencies are then passed on as they
    // are, without building a joined list.
    std::vector<const Dependency*> withConflicts;
    if (!conflicting.empty()) {
      withConflicts.reserve(newDependencies().size() + conflicting.size());
      withConflicts.insert(withConflicts.end(), newDependencies().begin(), newDependencies().end());
      for (const DependencyPtr& dependency : conflicting) withConflicts.push_back(dependency.get());
    }
    Conflicts conflictSet;
    for (const DependencyPtr& dependency : conflicting) conflictSet = conflictSet.insert(dependency);
    DependencySet next = dependencySet().setValues(conflicting.empty() ? newDependencies() : withConflicts);
    // The roots and the error cache are unchanged by a step, so the caches can be declared kept
    // outright.
    return copyWithCache(impl_->fields, std::move(next), std::move(conflictSet), errorCache(), true);
  });
}

// Steps until a project is missing, a step changes nothing, or the step limit is reached. In the
// last case the state returned may not be done, so a caller who needs to know must ask it.
Resolution Resolution::nextIfNoMissing() const {
  Resolution state = *this;
  for (std::size_t step = 0; step < kMaxStepsWithoutFetch; ++step) {
    if (!state.missingFromCache().empty()) return state;
    Resolution next = state.nextNoMissingUnsafe();
    if (next == state) return state;
    state = std::move(next);
  }
  return state;
}

// The lock is needed because another thread may be adding final dependencies to this state while a
// next state is made from it.
Resolution::FinalDependenciesCache Resolution::cacheWithMemo() const {
  std::lock_guard lock(views().memoMutex);
  return finalDependenciesCache().setAll(views().memo);
}

Resolution Resolution::copyWithCache(DependencyList rootDependencies, DependencySet dependencySet, Conflicts conflicts,
                                     ErrorCache errorCache) const {
  // Has to be worked out before `errorCache` is moved from below. It tests identity, so an equal
  // cache built separately counts as changed.
  const bool cachesKept = errorCache.sameInstance(this->errorCache());
  Fields fields = impl_->fields;
  // Equal roots leave the field alone, so the next state goes on holding the very same shared list
  // instead of an equal copy.
  if (rootDependencies != this->rootDependencies()) {
    fields.rootDependencies = SharedDependencies{std::make_shared<const DependencyList>(std::move(rootDependencies))};
  }
  return copyWithCache(std::move(fields), std::move(dependencySet), std::move(conflicts), std::move(errorCache),
                       cachesKept);
}

Resolution Resolution::copyWithCache(Fields fields, DependencySet dependencySet, Conflicts conflicts,
                                     ErrorCache errorCache, bool cachesKept) const {
  fields.dependencySet = std::move(dependencySet);
  fields.conflicts = std::move(conflicts);
  fields.errorCache = std::move(errorCache);
  // Final dependencies already computed on this state go along with the copy, so the next state
  // need not compute them again.
  fields.finalDependenciesCache = cacheWithMemo();
  return successor(std::move(fields), cachesKept);
}

Resolution Resolution::addToErrorCache0(const std::vector<ErrorEntry>& entries) const {
  std::vector<std::pair<ModuleVersion, CachedErrors>> recorded;
  recorded.reserve(entries.size());
  // Each entry takes its own number in list order, so within one call a later entry has the higher
  // one.
  for (const auto& [key, messages] : entries) recorded.emplace_back(key, CachedErrors{messages, nextErrorOrder()});
  // The flag is true although the error cache differs, because the new cache is built on the one
  // held and keeps its keys.
  return copyWithCache(impl_->fields, dependencySet(), conflicts(), errorCache().setAll(recorded), true);
}

namespace {

// Raises the assertion naming the keys cached already, if any. Adding
// checks this before it lets a failed completion's error through.
void failIfAnyCached(const ProjectCache& cache, const std::vector<Resolution::ProjectEntry>& entries) {
  // Collects all the clashing keys before throwing, so that one failure names them all, separated
  // by commas.
  std::string already;
  for (const auto& [key, cached] : entries) {
    if (!cache.contains(key)) continue;
    already += (already.empty() ? "" : ", ") + moduleVersionText(key);
  }
  if (!already.empty()) {
    throw platform::Failure(platform::kAssertionError,
                            "assertion failed: Projects already added in resolution: " + already);
  }
}

}  // namespace

// Applies the state's properties and then dependency management, keeping the entry's source. With
// extra a=1, own a=2 and b=3, and forced b=4, the list becomes a=1, a=2, b=4: an own property
// gives way to a forced one of the same name but stays beside an extra one.
CachedProject Resolution::completeProject(const CachedProject& cached) const {
  // Without extra or forced properties the project's own stay as they are.
  std::optional<Project> withExtra;
  if (!extraProperties().empty() || !forceProperties().empty()) {
    std::vector<Project::Property> properties = extraProperties();
    for (const auto& property : cached.project->properties()) {
      if (!forceProperties().contains(property.first)) properties.push_back(property);
    }
    properties.insert(properties.end(), forceProperties().begin(), forceProperties().end());
    withExtra = cached.project->withProperties(std::move(properties));
  }
  return CachedProject{cached.source, withDependencyManagement(withExtra ? *withExtra : *cached.project)};
}

// Completes the projects before any of them is added, so a failure leaves no partly extended state
// behind.
Resolution Resolution::addToProjectCache0(const std::vector<ProjectEntry>& entries) const {
  ProjectCache::Entries completed;
  completed.reserve(entries.size());
  try {
    for (const auto& [key, cached] : entries) completed.emplace_back(key, completeProject(cached));
  } catch (...) {
    // An already cached key takes precedence over the completion error and replaces it. If no key
    // is cached, the original exception goes on unchanged.
    failIfAnyCached(projectCache0(), entries);
    throw;
  }
  return addCompletedToProjectCache0(std::move(completed));
}

Resolution Resolution::addCompletedToProjectCache0(ProjectCache::Entries completed) const {
  // Adding the entries counts the keys that were new: when every key is,
  // as for the fix point's own additions, no key needs looking up
  // beforehand.
  Fields fields = impl_->fields;
  fields.finalDependenciesCache = cacheWithMemo();
  const auto added = std::make_shared<const ProjectCache::Entries>(std::move(completed));
  fields.projectCache0 = fields.projectCache0.setAll(added);
  // With 10 projects cached and 3 added, a size of 13 means all were new, while 12 means one key
  // was there already or came twice. The check looks in this state's cache, as the new one holds
  // every added key. A key merely repeated within the entries is therefore not reported.
  if (fields.projectCache0.size() != projectCache0().size() + added->size()) failIfAnyCached(projectCache0(), *added);
  return successor(std::move(fields), true);
}

}  // namespace dirizada::core
