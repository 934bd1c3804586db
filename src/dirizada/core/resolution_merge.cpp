#include "dirizada/core/resolution_merge.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>

#include "dirizada/core/dependency.h"
#include "dirizada/core/module.h"
#include "dirizada/util/pointer_index.h"

namespace dirizada::core {

using version::VersionConstraint;

namespace {

using Dependencies = std::vector<std::shared_ptr<const Dependency>>;

// A module has one entry here per global strict version carried for it, in
// the order the dependencies carry them.
std::unordered_map<std::shared_ptr<const Module>, std::vector<VersionConstraint>> overrideConstraints(
    const Dependencies& dependencies) {
  std::unordered_map<std::shared_ptr<const Module>, std::vector<VersionConstraint>> constraints;
  for (const auto& dependency : dependencies) {
    if (dependency->overrides().isEmpty()) continue;
    const Overrides& global = dependency->overrides().global();
    for (const auto& [key, values] : global.entries()) {
      const auto fake = values.fakeDependency(key);
      constraints[fake->module()].push_back(fake->versionConstraint());
    }
  }
  return constraints;
}

std::optional<VersionConstraint> forcedVersion(const std::shared_ptr<const Module>& module,
                                               const ModuleVersions& forceVersions) {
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

// The version the module's dependencies merge to, none for a conflict.
std::optional<VersionConstraint> outcomeOf(const std::shared_ptr<const Module>& module, MemberRefs members,
                                           const std::vector<VersionConstraint>& extra,
                                           const ModuleVersions& forceVersions,
                                           const ReconciliationByModule& reconciliation,
                                           ReconciledConstraints* remembered) {
  if (auto forced = forcedVersion(module, forceVersions)) return forced;
  if (members.size() == 1 && extra.empty()) return (*members.front())->versionConstraint();
  const version::ConstraintReconciliation strategy = reconcilerByMod(module, reconciliation);
  if (remembered != nullptr) {
    if (auto known = remembered->find(module, strategy, members, extra)) return *known;
  }
  std::vector<VersionConstraint> constraints;
  constraints.reserve(members.size() + extra.size());
  for (const auto* dependency : members) constraints.push_back((*dependency)->versionConstraint());
  constraints.insert(constraints.end(), extra.begin(), extra.end());
  std::optional<VersionConstraint> outcome = strategy.reconcile(constraints);
  if (remembered != nullptr) remembered->remember(module, strategy, std::move(constraints), outcome);
  return outcome;
}

// The members, each carrying `version`.
void keepWithVersion(MemberRefs members, const VersionConstraint& version, Dependencies& kept) {
  for (const auto* dependency : members) {
    kept.push_back((*dependency)->versionConstraint() == version ? *dependency
                                                                 : (*dependency)->withVersionConstraint(version));
  }
}

}  // namespace

const MergedVersions& ChosenVersions::byModule() const {
  platform::callOnce(byModule_->once, [this] {
    std::vector<std::pair<std::shared_ptr<const Module>, ChosenVersion>> versions;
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

std::optional<std::optional<VersionConstraint>> ReconciledConstraints::find(
    const std::shared_ptr<const Module>& module, version::ConstraintReconciliation strategy, MemberRefs members,
    std::span<const VersionConstraint> extra) const {
  std::lock_guard lock(mutex_);
  const auto found = entries_.find(module.get());
  if (found == entries_.end() || !(found->second.strategy == strategy)) return std::nullopt;
  const std::vector<VersionConstraint>& known = found->second.constraints;
  if (known.size() != members.size() + extra.size()) return std::nullopt;
  for (std::size_t index = 0; index < members.size(); ++index) {
    if (!(known[index] == (*members[index])->versionConstraint())) return std::nullopt;
  }
  if (!std::equal(extra.begin(), extra.end(), known.begin() + static_cast<std::ptrdiff_t>(members.size()))) {
    return std::nullopt;
  }
  return found->second.outcome;
}

void ReconciledConstraints::remember(const std::shared_ptr<const Module>& module,
                                     version::ConstraintReconciliation strategy,
                                     std::vector<VersionConstraint> constraints,
                                     std::optional<VersionConstraint> outcome) {
  std::lock_guard lock(mutex_);
  entries_.insert_or_assign(module.get(), Entry{module, strategy, std::move(constraints), std::move(outcome)});
}

MergeResult merge0(const Dependencies& dependencies, const ModuleVersions& forceVersions,
                   const ReconciliationByModule& reconciliation, ReconciledConstraints* remembered) {
  const auto overrides = overrideConstraints(dependencies);

  // The dependencies grouped by module in one flat list, modules in the
  // order they first appear: a merge runs at every step over every
  // dependency, so it builds no container per module.
  util::PointerIndex groupOf(dependencies.size());
  std::vector<std::uint32_t> group(dependencies.size());
  std::vector<std::uint32_t> sizes;
  for (std::size_t index = 0; index < dependencies.size(); ++index) {
    const auto [at, isNew] = groupOf.add(dependencies[index]->module().get());
    if (isNew) sizes.push_back(0);
    group[index] = static_cast<std::uint32_t>(at);
    ++sizes[at];
  }
  std::vector<std::uint32_t> starts(sizes.size() + 1, 0);
  for (std::size_t g = 0; g < sizes.size(); ++g) starts[g + 1] = starts[g] + sizes[g];
  std::vector<const std::shared_ptr<const Dependency>*> grouped(dependencies.size());
  std::vector<std::uint32_t> filled(starts.begin(), starts.end() - 1);
  for (std::size_t index = 0; index < dependencies.size(); ++index)
    grouped[filled[group[index]]++] = &dependencies[index];

  MergeResult result;
  Dependencies merged;
  merged.reserve(dependencies.size());
  std::vector<ChosenVersions::Slot> versions;
  versions.reserve(sizes.size());
  const std::vector<VersionConstraint> none;
  for (std::size_t g = 0; g < sizes.size(); ++g) {
    const MemberRefs members(grouped.data() + starts[g], sizes[g]);
    const std::shared_ptr<const Module>& module = (*members.front())->module();
    const auto moduleOverrides = overrides.find(module);
    const std::vector<VersionConstraint>& extra = moduleOverrides != overrides.end() ? moduleOverrides->second : none;
    if (const auto version = outcomeOf(module, members, extra, forceVersions, reconciliation, remembered)) {
      keepWithVersion(members, *version, merged);
      versions.emplace_back(module, ChosenVersion{*version});
    } else {
      for (const auto* member : members) result.conflicts.push_back(*member);
    }
  }
  result.merged = DependencyBlocks(std::move(merged));
  result.versions = ChosenVersions(ChosenVersions::Slots(std::move(versions)));
  return result;
}

IncrementalMerge::IncrementalMerge(ModuleVersions forceVersions, ReconciliationByModule reconciliation)
    : forceVersions_(std::move(forceVersions)), reconciliation_(std::move(reconciliation)) {}

std::size_t IncrementalMerge::commonPrefix(const Joined& list) const {
  if (list.head == merged_.head || *list.head == *merged_.head) {
    return list.head->size() + (list.tail == merged_.tail ? list.tail->size() : list.tail->commonPrefix(*merged_.tail));
  }
  const std::size_t shorter = std::min(list.size(), merged_.size());
  std::size_t common = 0;
  while (common < shorter && list[common] == merged_[common]) ++common;
  return common;
}

std::size_t IncrementalMerge::unmovedPrefix(const Joined& list) const {
  if (list.head != merged_.head) return 0;
  return list.head->size() + (list.tail == merged_.tail ? list.tail->size() : list.tail->sharedPrefix(*merged_.tail));
}

template <class F>
void IncrementalMerge::Joined::forEachIn(std::size_t index, std::size_t end, F&& f) const {
  for (; index < std::min(end, head->size()); ++index) f(index, (*head)[index]);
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
  merged_ = std::move(list);
  std::size_t from = before;
  std::shared_ptr<const MergeResult> extended = last_;
  if (common < before) {
    extended.reset();
    groups_.clear();
    groupOf_ = util::PointerIndex(merged_.size());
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
  if (last_ && common == before && common == merged_.size()) return last_;
  extend(from, extended);
  return last_;
}

template <class F>
void IncrementalMerge::forEachMember(const Group& group, F&& f) const {
  for (std::uint32_t place = group.firstMember;; place = nextMember_[place]) {
    f(*placed_[place]);
    if (place == group.lastMember) return;
  }
}

template <class F>
void IncrementalMerge::forEachKept(const Group& group, F&& f) const {
  if (!group.keptAsIs) {
    for (const auto& kept : group.kept) f(kept);
    return;
  }
  forEachMember(group, f);
}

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
      nextMember_[groups_[group].lastMember] = place;
    }
    groups_[group].lastMember = place;
    touch(group);
    if (dependency->overrides().isEmpty()) continue;
    for (const auto& [key, values] : dependency->overrides().global().entries()) {
      const auto fake = values.fakeDependency(key);
      overrides_[fake->module()].push_back(fake->versionConstraint());
      if (const std::size_t carried = groupOf_.find(fake->module().get()); carried != util::PointerIndex::npos) {
        touch(carried);
      }
    }
  }
  const std::vector<VersionConstraint> none;
  for (const std::size_t index : touched_) {
    Group& group = groups_[index];
    group.touched = false;
    members_.clear();
    forEachMember(group, [&](const std::shared_ptr<const Dependency>& member) { members_.push_back(&member); });
    const auto moduleOverrides = overrides_.find(group.module);
    const std::vector<VersionConstraint>& extra = moduleOverrides != overrides_.end() ? moduleOverrides->second : none;
    group.version = outcomeOf(group.module, members_, extra, forceVersions_, reconciliation_, &remembered_);
    group.kept.clear();
    // Mostly every member carries the version already, and the members
    // themselves are kept.
    group.keptAsIs = group.version && std::all_of(members_.begin(), members_.end(), [&](const auto* member) {
                       return (*member)->versionConstraint() == *group.version;
                     });
    if (group.version && !group.keptAsIs) keepWithVersion(members_, *group.version, group.kept);
  }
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
  if (extended) {
    result->extends = extended;
    for (const std::size_t index : touched_) {
      forEachKept(groups_[index],
                  [&](const std::shared_ptr<const Dependency>& kept) { result->fresh.push_back(kept.get()); });
    }
  }
  last_ = std::move(result);
}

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
