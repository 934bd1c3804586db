/*
 * Groups dependencies by module and settles one version per group: a forced version, the lone
 * constraint, or what the module's reconciliation strategy makes of the members' constraints and
 * the global overrides. Settled groups yield dependencies carrying that version, the others yield
 * conflicts. merge0 does this for a whole list at once. IncrementalMerge keeps its groups between
 * calls: when a new list begins with the previous one, it settles again just the groups that
 * gained members or overrides, and otherwise it starts over but can reuse reconciled outcomes.
 */
#include "dirizada/core/resolution_merge.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <span>

#include "dirizada/containers/pointer_index.h"
#include "dirizada/core/dependency.h"
#include "dirizada/core/module.h"
#include "platform/record_text.h"

namespace dirizada::core {

// Goes through a sorted map so the text is ordered by module, whatever order `versions` iterates
// in. If two modules have the same text, the first one met is kept.
std::string moduleVersionsText(const ModuleVersions& versions) {
  std::map<std::string, std::string> sorted;
  for (const auto& [module, constraint] : versions) sorted.emplace(module->toString(), constraint.toString());
  return platform::textOf(sorted);
}

using version::VersionConstraint;

namespace {

using Dependencies = std::vector<std::shared_ptr<const Dependency>>;
using OverrideConstraints = std::unordered_map<std::shared_ptr<const Module>, std::vector<VersionConstraint>>;

// A module has one entry here per global strict version carried for it, in
// the order the dependencies carry them.
OverrideConstraints overrideConstraints(const Dependencies& dependencies) {
  OverrideConstraints constraints;
  for (const auto& dependency : dependencies) {
    if (dependency->overrides().isEmpty()) continue;
    const Overrides& global = dependency->overrides().global();
    for (const auto& [key, values] : global.entries()) {
      const auto fake = values.fakeDependency(key);
      // The map hashes and compares the shared pointers themselves, so equal modules must be one
      // and the same object to meet under one key.
      constraints[fake->module()].push_back(fake->versionConstraint());
    }
  }
  return constraints;
}

// Tries the exact module, then its name under any organization, then its organization with any
// name; the first hit wins. With `*:name` forced to 2.0 and `org:*` to 1.0, `org:name` gets 2.0.
// Both wildcard candidates keep the module's attributes.
std::optional<VersionConstraint> forcedVersion(const std::shared_ptr<const Module>& module,
                                               const ModuleVersions& forceVersions) {
  // Spares building the two wildcard modules for each group when nothing is forced.
  if (forceVersions.empty()) return std::nullopt;
  const std::shared_ptr<const Module> candidates[] = {
      module,
      Module::apply(Organization("*"), module->name(), module->attributes()),
      Module::apply(module->organization(), ModuleName("*"), module->attributes()),
  };
  for (const auto& candidate : candidates) {
    if (const auto found = forceVersions.find(candidate); found != forceVersions.end()) return found->second;
  }
  return std::nullopt;
}

// The span views the vector inside the map, so it must not be used after constraints are added for
// that module or the map is cleared.
std::span<const VersionConstraint> overridesFor(const OverrideConstraints& overrides,
                                                const std::shared_ptr<const Module>& module) {
  const auto found = overrides.find(module);
  return found != overrides.end() ? std::span<const VersionConstraint>(found->second)
                                  : std::span<const VersionConstraint>();
}

// The version the module's dependencies merge to, none for a conflict: the
// forced one, the lone constraint, or else what `reconcile()` gives.
template <class Reconcile>
std::optional<VersionConstraint> outcomeOf(const std::shared_ptr<const Module>& module, MemberRefs members,
                                           std::span<const VersionConstraint> extra,
                                           const ModuleVersions& forceVersions, Reconcile&& reconcile) {
  // A forced version wins before any constraint is looked at, so a forced module cannot end in
  // conflict.
  if (auto forced = forcedVersion(module, forceVersions)) return forced;
  // A lone dependency still has to be reconciled when overrides add constraints for its module.
  if (members.size() == 1 && extra.empty()) return (*members.front())->versionConstraint();
  return reconcile();
}

// The members' constraints followed by `extra`.
void collectConstraints(MemberRefs members, std::span<const VersionConstraint> extra,
                        std::vector<VersionConstraint>& constraints) {
  // Callers pass the same buffer for many groups, so what the previous group left has to go first.
  constraints.clear();
  constraints.reserve(members.size() + extra.size());
  for (const auto* dependency : members) constraints.push_back((*dependency)->versionConstraint());
  constraints.insert(constraints.end(), extra.begin(), extra.end());
}

// The members, each carrying `version`.
void keepWithVersion(MemberRefs members, const VersionConstraint& version, Dependencies& kept) {
  for (const auto* dependency : members) {
    // A member already carrying the version is kept as the same object, and just the others are
    // rebuilt.
    kept.push_back((*dependency)->versionConstraint() == version ? *dependency
                                                                 : (*dependency)->withVersionConstraint(version));
  }
}

}  // namespace

const MergedVersions& ChosenVersions::byModule() const {
  platform::callOnce(byModule_->once, [this] {
    std::vector<std::pair<std::shared_ptr<const Module>, ChosenVersion>> versions;
    // A slot without a version stands for a module in conflict, which gets no entry in the map.
    for (const auto& [module, chosen] : slots_) {
      if (chosen) versions.emplace_back(module, *chosen);
    }
    byModule_->map = byModule_->map.setAll(versions);
  });
  return byModule_->map;
}

version::ConstraintReconciliation reconcilerByMod(const std::shared_ptr<const Module>& module,
                                                  const ReconciliationByModule& reconciliation) {
  return reconciliation ? (*reconciliation)(module) : version::ConstraintReconciliation::Default;
}

MergeResult merge0(const Dependencies& dependencies, const ModuleVersions& forceVersions,
                   const ReconciliationByModule& reconciliation) {
  const auto overrides = overrideConstraints(dependencies);

  // The dependencies grouped by module in one flat list, modules in the
  // order they first appear: a merge runs at every step over every
  // dependency, so it builds no container per module.
  containers::PointerIndex groupOf(dependencies.size());
  std::vector<std::uint32_t> group(dependencies.size());
  std::vector<std::uint32_t> sizes;
  for (std::size_t index = 0; index < dependencies.size(); ++index) {
    // Grouping goes by module address. New modules are numbered in the order they appear, so `at`
    // is also the index into `sizes`.
    const auto [at, isNew] = groupOf.add(dependencies[index]->module().get());
    if (isNew) sizes.push_back(0);
    group[index] = static_cast<std::uint32_t>(at);
    ++sizes[at];
  }
  // Running sums turn the sizes into ranges. For modules A, B, A the groups are 0, 1, 0, the sizes
  // 2, 1 and the starts 0, 2, 3, so `grouped` holds both A entries and then B.
  std::vector<std::uint32_t> starts(sizes.size() + 1, 0);
  for (std::size_t g = 0; g < sizes.size(); ++g) starts[g + 1] = starts[g] + sizes[g];
  std::vector<const std::shared_ptr<const Dependency>*> grouped(dependencies.size());
  // A write cursor per group, advanced as its range fills, which keeps the members in list order
  // while `starts` stays intact for reading the ranges.
  std::vector<std::uint32_t> filled(starts.begin(), starts.end() - 1);
  for (std::size_t index = 0; index < dependencies.size(); ++index)
    grouped[filled[group[index]]++] = &dependencies[index];

  MergeResult result;
  Dependencies merged;
  merged.reserve(dependencies.size());
  std::vector<ChosenVersions::Slot> versions;
  versions.reserve(sizes.size());
  std::vector<VersionConstraint> constraints;
  for (std::size_t g = 0; g < sizes.size(); ++g) {
    const MemberRefs members(grouped.data() + starts[g], sizes[g]);
    const std::shared_ptr<const Module>& module = (*members.front())->module();
    const std::span<const VersionConstraint> extra = overridesFor(overrides, module);
    const auto version = outcomeOf(module, members, extra, forceVersions, [&] {
      collectConstraints(members, extra, constraints);
      return reconcilerByMod(module, reconciliation).reconcile(constraints);
    });
    if (version) {
      keepWithVersion(members, *version, merged);
      versions.emplace_back(module, ChosenVersion{*version});
    } else {
      // One unsettled module puts all its members in the conflicts, unchanged, and gets no entry
      // in `versions`.
      for (const auto* member : members) result.conflicts.push_back(*member);
    }
  }
  result.merged = DependencyBlocks(std::move(merged));
  result.versions = ChosenVersions(ChosenVersions::Slots(std::move(versions)));
  return result;
}

IncrementalMerge::IncrementalMerge(ModuleVersions forceVersions, ReconciliationByModule reconciliation)
    : forceVersions_(std::move(forceVersions)), reconciliation_(std::move(reconciliation)) {}

// Counts the leading dependencies both lists agree on. With equal heads only the tails need
// comparing. Otherwise the walk goes place by place, which also copes with a moved boundary: head
// {a, b} with tail {c} against head {a} with tail {b, c, d} gives 3.
std::size_t IncrementalMerge::commonPrefix(const Joined& list) const {
  if (list.head == merged_.head || *list.head == *merged_.head) {
    return list.head->size() + (list.tail == merged_.tail ? list.tail->size() : list.tail->commonPrefix(*merged_.tail));
  }
  const std::size_t shorter = std::min(list.size(), merged_.size());
  std::size_t common = 0;
  while (common < shorter && list[common] == merged_[common]) ++common;
  return common;
}

// Counts the leading places whose pointers are still stored where `placed_` points. This can be
// less than the common prefix: an equal head held in another vector counts as 0, since its
// elements have other addresses.
std::size_t IncrementalMerge::unmovedPrefix(const Joined& list) const {
  if (list.head != merged_.head) return 0;
  return list.head->size() + (list.tail == merged_.tail ? list.tail->size() : list.tail->sharedPrefix(*merged_.tail));
}

template <class F>
void IncrementalMerge::Joined::forEachIn(std::size_t index, std::size_t end, F&& f) const {
  for (; index < std::min(end, head->size()); ++index) f(index, (*head)[index]);
  // Past this point `index` is at least the head's size, so the subtraction below cannot wrap
  // around. With a head of 2, going from 1 to 4 reads head place 1 and then tail places 0 and 1.
  if (index >= end) return;
  for (auto at = tail->from(index - head->size()); index < end; ++at) f(index++, *at);
}

std::shared_ptr<const MergeResult> IncrementalMerge::merge(std::shared_ptr<const Dependencies> head,
                                                           std::shared_ptr<const DependencyBlocks> tail) {
  std::lock_guard lock(mutex_);
  Joined list{std::move(head), std::move(tail)};
  const std::size_t common = commonPrefix(list);
  const std::size_t before = merged_.size();
  const std::size_t unmoved = std::min(unmovedPrefix(list), before);
  const bool afresh = common < before;
  // Has to run before `merged_` is replaced and the groups are cleared: it reads the old members
  // through `placed_`, which points into the lists `merged_` keeps alive.
  if (afresh) rememberReconciled();
  merged_ = std::move(list);
  std::size_t from = before;
  std::shared_ptr<const MergeResult> extended = last_;
  if (afresh) {
    // A result built afresh may lack dependencies of the last one, so it must not claim to extend
    // it.
    extended.reset();
    groups_.clear();
    groupOf_ = containers::PointerIndex(merged_.size());
    nextMember_.clear();
    overrides_.clear();
    chunks_.clear();
    from = 0;
  } else {
    // The dependencies kept that the new lists hold in blocks of their own
    // are read there from now on: the lists before may go.
    merged_.forEachIn(unmoved, before, [&](std::size_t place, const std::shared_ptr<const Dependency>& dependency) {
      placed_[place] = &dependency;
    });
  }
  // The same list again gives the same result object. Testing `last_` lets a first call with an
  // empty list still produce a result.
  if (last_ && common == before && common == merged_.size()) return last_;
  extend(from, extended);
  return last_;
}

template <class F>
void IncrementalMerge::forEachMember(const Group& group, F&& f) const {
  // Members form a chain through `nextMember_`. The test comes after the visit because a group has
  // at least one member, and the last member's link is never followed since it may not be set.
  for (std::uint32_t place = group.firstMember;; place = nextMember_[place]) {
    f(*placed_[place]);
    if (place == group.lastMember) return;
  }
}

template <class F>
void IncrementalMerge::forEachKept(const Group& group, F&& f) const {
  // For a group in conflict `kept` is empty, so nothing is visited.
  if (!group.keptAsIs) {
    for (const auto& kept : group.kept) f(kept);
    return;
  }
  forEachMember(group, f);
}

// Adds the dependencies from place `from` on to the groups, settles the touched groups again and
// publishes a new result in `last_`. Places before `from` must already be grouped, and their
// entries in `placed_` must be valid.
void IncrementalMerge::extend(std::size_t from, const std::shared_ptr<const MergeResult>& extended) {
  touched_.clear();
  const auto touch = [&](std::size_t group) {
    if (!groups_[group].touched) touched_.push_back(group);
    groups_[group].touched = true;
  };
  nextMember_.resize(merged_.size());
  placed_.resize(merged_.size());
  merged_.forEachIn(from, merged_.size(), [&](std::size_t place, const std::shared_ptr<const Dependency>& dependency) {
    placed_[place] = &dependency;
  });
  for (std::size_t index = from; index < merged_.size(); ++index) {
    const std::shared_ptr<const Dependency>& dependency = *placed_[index];
    const auto place = static_cast<std::uint32_t>(index);
    const auto [group, isNew] = groupOf_.add(dependency->module().get());
    if (isNew) {
      Group& made = groups_.emplace_back();
      made.module = dependency->module();
      made.firstMember = place;
    } else {
      // Links from the previous last member, so this must come before `lastMember` is moved on.
      nextMember_[groups_[group].lastMember] = place;
    }
    groups_[group].lastMember = place;
    touch(group);
    if (dependency->overrides().isEmpty()) continue;
    for (const auto& [key, values] : dependency->overrides().global().entries()) {
      const auto fake = values.fakeDependency(key);
      overrides_[fake->module()].push_back(fake->versionConstraint());
      // If the module has no group yet, the constraint just waits in `overrides_`: a group made
      // later is touched as new and finds it there.
      if (const std::size_t carried = groupOf_.find(fake->module().get()); carried != containers::PointerIndex::npos) {
        touch(carried);
      }
    }
  }
  // Settling waits until every new dependency has been read, because a late one may carry an
  // override for an earlier group. It also means the `extra` spans are taken once `overrides_` has
  // stopped growing.
  for (const std::size_t index : touched_) {
    Group& group = groups_[index];
    group.touched = false;
    members_.clear();
    forEachMember(group, [&](const std::shared_ptr<const Dependency>& member) { members_.push_back(&member); });
    const std::span<const VersionConstraint> extra = overridesFor(overrides_, group.module);
    group.version = outcomeOf(group.module, members_, extra, forceVersions_, [&] { return reconcile(group, extra); });
    group.kept.clear();
    // Mostly every member carries the version already, and the members
    // themselves are kept.
    group.keptAsIs = group.version && std::all_of(members_.begin(), members_.end(), [&](const auto* member) {
                       return (*member)->versionConstraint() == *group.version;
                     });
    if (group.version && !group.keptAsIs) keepWithVersion(members_, *group.version, group.kept);
  }
  // Sorting puts groups of the same chunk side by side, so each affected chunk is rebuilt once. If
  // kChunk were 4, touched groups 1, 3 and 8 would rebuild chunks 0 and 2 and leave chunk 1 shared
  // with the earlier result. New groups are always touched, so no chunk added by the resize stays
  // null.
  std::sort(touched_.begin(), touched_.end());
  chunks_.resize((groups_.size() + kChunk - 1) / kChunk);
  for (std::size_t at = 0; at < touched_.size(); ++at) {
    const std::size_t chunk = touched_[at] / kChunk;
    if (at == 0 || chunk != touched_[at - 1] / kChunk) chunks_[chunk] = chunkOf(chunk);
  }
  auto result = std::make_shared<MergeResult>();
  ChosenVersions::Slots::Blocks slots;
  DependencyBlocks::Blocks merged;
  slots.reserve(chunks_.size());
  merged.reserve(chunks_.size());
  for (const std::shared_ptr<const Chunk>& chunk : chunks_) {
    slots.emplace_back(chunk, &chunk->slots);
    merged.emplace_back(chunk, &chunk->merged);
    result->conflicts.insert(result->conflicts.end(), chunk->conflicts.begin(), chunk->conflicts.end());
  }
  result->versions = ChosenVersions(ChosenVersions::Slots(std::move(slots)));
  result->merged = DependencyBlocks(std::move(merged));
  // `fresh` lists all that the touched groups keep, including members the extended result already
  // had, because their version may have changed.
  if (extended) {
    result->extends = extended;
    for (const std::size_t index : touched_) {
      forEachKept(groups_[index],
                  [&](const std::shared_ptr<const Dependency>& kept) { result->fresh.push_back(kept.get()); });
    }
  }
  last_ = std::move(result);
}

// Expects `members_` to hold this group's members, as `extend` leaves it. An empty optional is a
// conflict, and it is remembered like any other outcome.
std::optional<VersionConstraint> IncrementalMerge::reconcile(Group& group, std::span<const VersionConstraint> extra) {
  const version::ConstraintReconciliation strategy = reconcilerByMod(group.module, reconciliation_);
  // Every later reconciliation of a group adds constraints to those of the
  // one before, so only its first can meet constraints remembered.
  const bool first = !group.reconciled;
  group.reconciled = true;
  if (first) {
    if (auto known = remembered_.find(group.module, strategy, members_, extra)) return *known;
  }
  if (const auto* known = outcomes_.find(strategy, members_, extra)) return *known;
  collectConstraints(members_, extra, constraints_);
  std::optional<VersionConstraint> outcome = strategy.reconcile(constraints_);
  outcomes_.remember(strategy, constraints_, outcome);
  return outcome;
}

void IncrementalMerge::rememberReconciled() {
  for (const Group& group : groups_) {
    // Forced and lone versions are cheap to find again, so just reconciled groups are worth
    // remembering. Their `version` matches the constraints gathered here, since any new member or
    // override had the group settled again.
    if (!group.reconciled) continue;
    members_.clear();
    forEachMember(group, [&](const std::shared_ptr<const Dependency>& member) { members_.push_back(&member); });
    std::vector<VersionConstraint> constraints;
    collectConstraints(members_, overridesFor(overrides_, group.module), constraints);
    remembered_.remember(group.module, reconcilerByMod(group.module, reconciliation_), std::move(constraints),
                         group.version);
  }
}

// Copies the state of up to kChunk consecutive groups, the last chunk possibly holding fewer.
// Groups in conflict keep an empty slot, so slots stay in step with group order.
std::shared_ptr<const IncrementalMerge::Chunk> IncrementalMerge::chunkOf(std::size_t chunk) const {
  auto made = std::make_shared<Chunk>();
  const std::size_t end = std::min(groups_.size(), (chunk + 1) * kChunk);
  made->slots.reserve(end - chunk * kChunk);
  for (std::size_t index = chunk * kChunk; index < end; ++index) {
    const Group& group = groups_[index];
    made->slots.emplace_back(group.module, group.version ? std::optional(ChosenVersion{*group.version}) : std::nullopt);
    if (group.version) {
      forEachKept(group, [&](const std::shared_ptr<const Dependency>& kept) { made->merged.push_back(kept); });
    } else {
      forEachMember(group, [&](const std::shared_ptr<const Dependency>& member) { made->conflicts.push_back(member); });
    }
  }
  return made;
}

}  // namespace dirizada::core
