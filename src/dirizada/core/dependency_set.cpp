#include "dirizada/core/dependency_set.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <utility>

#include "dirizada/core/dependency.h"
#include "dirizada/core/module.h"
#include "dirizada/util/pointer_index.h"
#include "platform/hash.h"
#include "platform/once.h"

namespace dirizada::core {

// The members of one group: its roots, by their number of exclusion entries
// and then in the order added, each with the members it covers. A group
// mostly holds one member or a few, and the fix point copies the groups it
// changes at every step, so they are flat lists.
struct DependencySet::Group {
  struct Root {
    Member root;
    std::int32_t size;
    std::vector<Member> covered;
  };
  std::vector<Root> roots;

  // The group of a member without exclusions alone, which the set keeps
  // as that member only.
  static Group plain(const Member& key) { return Group{{Root{key, 0, {}}}}; }
  bool isPlain(const Member& key) const {
    return roots.size() == 1 && roots.front().root == key && roots.front().covered.empty();
  }

  static std::int32_t sizeOf(const Member& dependency) { return dependency->minimizedExclusions().size(); }
  static bool coversMember(const Member& root, const Member& dependency) {
    return root->minimizedExclusions().subsetOf(dependency->minimizedExclusions());
  }

  bool contains(const Member& dependency) const {
    for (const Root& root : roots) {
      if (root.root == dependency ||
          std::find(root.covered.begin(), root.covered.end(), dependency) != root.covered.end()) {
        return true;
      }
    }
    return false;
  }
  // The first root not larger than the dependency that covers it, smaller
  // roots first.
  std::optional<std::size_t> parentOf(const Member& dependency) const {
    const std::int32_t size = sizeOf(dependency);
    for (std::size_t at = 0; at < roots.size() && roots[at].size <= size; ++at) {
      if (coversMember(roots[at].root, dependency)) return at;
    }
    return std::nullopt;
  }
  bool covers(const Member& dependency) const { return contains(dependency) || parentOf(dependency).has_value(); }

  // Whether the dependency became a root.
  bool forceAdd(const Member& dependency) {
    if (const auto parent = parentOf(dependency)) {
      roots[*parent].covered.push_back(dependency);
      return false;
    }
    const std::int32_t size = sizeOf(dependency);
    const auto after = std::find_if(roots.begin(), roots.end(), [&](const Root& root) { return root.size > size; });
    roots.insert(after, Root{dependency, size, {}});
    return true;
  }

  void remove(const Member& dependency) {
    for (auto root = roots.begin(); root != roots.end(); ++root) {
      if (root->root == dependency) {
        const std::vector<Member> covered = std::move(root->covered);
        roots.erase(root);
        for (const Member& member : covered) forceAdd(member);
        return;
      }
      if (std::erase(root->covered, dependency) > 0) return;
    }
  }
};

// The order of the members and the roots are computed once, from the maps
// when asked for, or by `setValues` from the set it changes when that set
// had them: the fix point asks for both at every step, and walking and
// sorting the whole set each time cost more than the step's own changes.
struct DependencySet::Impl {
  Members members;
  Groups groups;
  mutable platform::OnceFlag orderedOnce;
  mutable std::vector<const Dependency*> ordered;
  mutable platform::OnceFlag minimizedOnce;
  mutable std::vector<Member> minimized;
  mutable platform::OnceFlag hashOnce;
  mutable std::size_t hash = 0;
  // The set `setValues` made this one from, and the members it added.
  std::weak_ptr<const Impl> base;
  std::vector<const Dependency*> added;
};

namespace {

std::uint64_t nextOrder() {
  static std::atomic<std::uint64_t> counter{0};
  return counter.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

const DependencySet& DependencySet::empty() {
  static const DependencySet kEmpty(std::make_shared<const Impl>());
  return kEmpty;
}

DependencySet DependencySet::of(Members members, Groups groups) {
  auto impl = std::make_shared<Impl>();
  impl->members = std::move(members);
  impl->groups = std::move(groups);
  return DependencySet(std::move(impl));
}

std::size_t DependencySet::size() const { return impl_->members.size(); }

bool DependencySet::contains(const Member& dependency) const { return impl_->members.contains(dependency); }

const std::vector<const Dependency*>& DependencySet::ordered() const {
  platform::callOnce(impl_->orderedOnce, [this] {
    std::vector<std::pair<std::uint64_t, const Dependency*>> byOrder;
    byOrder.reserve(size());
    impl_->members.forEach(
        [&](const Member& member, const Order& order) { byOrder.emplace_back(order.value, member.get()); });
    std::sort(byOrder.begin(), byOrder.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    impl_->ordered.reserve(byOrder.size());
    for (const auto& [order, member] : byOrder) impl_->ordered.push_back(member);
  });
  return impl_->ordered;
}

std::vector<DependencySet::Member> DependencySet::members() const {
  return members([](const Dependency&) { return true; });
}

std::vector<DependencySet::Member> DependencySet::members(const std::function<bool(const Dependency&)>& keep) const {
  std::vector<Member> result;
  for (const Dependency* member : ordered()) {
    if (keep(*member)) result.push_back(member->shared_from_this());
  }
  return result;
}

const std::vector<DependencySet::Member>& DependencySet::minimizedSet() const {
  platform::callOnce(impl_->minimizedOnce, [this] {
    std::vector<std::pair<std::uint64_t, Member>> roots;
    impl_->members.forEach([&](const Member& member, const Order& order) {
      if (isPlain(member)) roots.emplace_back(order.value, member);
    });
    impl_->groups.forEach([&](const Member&, const std::shared_ptr<const Group>& group) {
      for (const Group::Root& root : group->roots) roots.emplace_back(impl_->members.find(root.root)->value, root.root);
    });
    std::sort(roots.begin(), roots.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    impl_->minimized.reserve(roots.size());
    for (auto& [order, root] : roots) impl_->minimized.push_back(std::move(root));
  });
  return impl_->minimized;
}

std::size_t DependencySet::groupCount() const {
  std::size_t count = impl_->groups.size();
  impl_->members.forEach([&](const Member& member, const Order&) { count += isPlain(member) ? 1 : 0; });
  return count;
}

bool DependencySet::isPlain(const Member& member) const {
  return member->minimizedExclusions().isEmpty() && !impl_->groups.contains(member);
}

DependencySet DependencySet::add(const std::vector<Member>& dependencies) const {
  std::vector<Member> fresh;
  std::unordered_set<Member, PointerHash> seen;
  for (const Member& dependency : dependencies) {
    if (!contains(dependency) && seen.insert(dependency).second) fresh.push_back(dependency);
  }
  return addNoCheck(fresh);
}

DependencySet DependencySet::addNoCheck(const std::vector<Member>& dependencies, std::vector<Member>* roots) const {
  if (dependencies.empty()) return *this;
  std::vector<std::pair<Member, Order>> ordered;
  ordered.reserve(dependencies.size());
  // The groups this batch changes, each copied once, in the order changed.
  std::vector<std::pair<Member, std::shared_ptr<Group>>> changed;
  util::PointerIndex changedAt;
  // The keys this batch adds as plain groups of themselves.
  util::PointerIndex plainAdded;
  for (const Member& dependency : dependencies) {
    ordered.emplace_back(dependency, Order{nextOrder()});
    const auto addTo = [&](Group& group) {
      if (group.forceAdd(dependency) && roots != nullptr) roots->push_back(dependency);
    };
    Member key = dependency->clearExclusions();
    if (const std::size_t at = changedAt.find(key.get()); at != util::PointerIndex::npos) {
      if (!changed[at].second->contains(dependency)) addTo(*changed[at].second);
      continue;
    }
    std::shared_ptr<Group> group;
    if (const std::shared_ptr<const Group>* present = impl_->groups.find(key)) {
      if ((*present)->contains(dependency)) continue;
      group = std::make_shared<Group>(**present);
    } else if (key == dependency) {
      // Not held yet, and met once: a plain group of its own.
      plainAdded.add(key.get());
      if (roots != nullptr) roots->push_back(dependency);
      continue;
    } else if (plainAdded.contains(key.get()) || impl_->members.contains(key)) {
      group = std::make_shared<Group>(Group::plain(key));
    } else {
      group = std::make_shared<Group>();
    }
    addTo(*group);
    changedAt.add(key.get());
    changed.emplace_back(std::move(key), std::move(group));
  }
  return of(impl_->members.setAll(ordered), impl_->groups.setAll(changed));
}

DependencySet DependencySet::removeNoCheck(const std::vector<Member>& dependencies) const {
  if (dependencies.empty()) return *this;
  Members members = impl_->members;
  Groups groups = impl_->groups;
  for (const Member& dependency : dependencies) {
    members = members.erase(dependency);
    const Member key = dependency->clearExclusions();
    const std::shared_ptr<const Group>* present = groups.find(key);
    if (present == nullptr || !(*present)->contains(dependency)) continue;
    auto group = std::make_shared<Group>(**present);
    group->remove(dependency);
    groups = group->roots.empty() || group->isPlain(key) ? groups.erase(key) : groups.set(key, std::move(group));
  }
  return of(std::move(members), std::move(groups));
}

DependencySet DependencySet::setValues(const std::vector<Member>& dependencies) const {
  // One walk over the members finds both the members that go and, among
  // the values, those held already: the values are mostly the members.
  // When the order is known the walk goes over it, a flat list, and keeps
  // the members that stay in order; the map is walked only for what goes,
  // which is rare, so that it goes in the map's order as ever.
  util::PointerIndex wanted(dependencies.size());
  for (const Member& dependency : dependencies) wanted.add(dependency.get());
  std::vector<bool> held(wanted.size(), false);
  const bool orderKnown = impl_->orderedOnce.completed();
  std::vector<const Dependency*> kept;
  if (orderKnown) {
    kept.reserve(dependencies.size());
    for (const Dependency* member : impl_->ordered) {
      const std::size_t at = wanted.find(member);
      if (at != util::PointerIndex::npos) {
        held[at] = true;
        kept.push_back(member);
      }
    }
  }
  std::vector<Member> removed;
  if (!orderKnown || kept.size() < size()) {
    impl_->members.forEach([&](const Member& member, const Order&) {
      const std::size_t at = wanted.find(member.get());
      if (at == util::PointerIndex::npos) {
        removed.push_back(member);
      } else {
        held[at] = true;
      }
    });
  }
  std::vector<Member> added;
  for (const Member& dependency : dependencies) {
    const std::size_t at = wanted.find(dependency.get());
    if (!held[at]) {
      held[at] = true;
      added.push_back(dependency);
    }
  }
  std::vector<Member> addedRoots;
  const DependencySet result = addNoCheck(added, &addedRoots).removeNoCheck(removed);
  if (result.impl_ == impl_) return result;
  // The new set is not shared yet, so filling it in here races with no
  // reader.
  Impl& made = const_cast<Impl&>(*result.impl_);
  made.base = impl_;
  made.added.reserve(added.size());
  for (const Member& member : added) made.added.push_back(member.get());
  // The members kept keep their places and the added ones follow, in the
  // order added; while no member goes, no root does, and the added roots
  // follow the roots held.
  const Impl& from = *impl_;
  const Impl& to = *result.impl_;
  if (orderKnown) {
    platform::callOnce(to.orderedOnce, [&] {
      to.ordered = std::move(kept);
      for (const Member& member : added) to.ordered.push_back(member.get());
    });
  }
  if (removed.empty() && from.minimizedOnce.completed()) {
    platform::callOnce(to.minimizedOnce, [&] {
      to.minimized.reserve(from.minimized.size() + addedRoots.size());
      to.minimized.insert(to.minimized.end(), from.minimized.begin(), from.minimized.end());
      to.minimized.insert(to.minimized.end(), addedRoots.begin(), addedRoots.end());
    });
  }
  return result;
}

const std::vector<const Dependency*>* DependencySet::addedTo(const DependencySet& base) const {
  static const std::vector<const Dependency*> kNone;
  if (impl_ == base.impl_) return &kNone;
  return impl_->base.lock() == base.impl_ ? &impl_->added : nullptr;
}

bool DependencySet::covers(const Member& dependency) const {
  if (contains(dependency)) return true;
  const Member key = dependency->clearExclusions();
  if (const std::shared_ptr<const Group>* group = impl_->groups.find(key)) return (*group)->covers(dependency);
  // A plain group's member excludes nothing, so it covers every other
  // member its group could have.
  return impl_->members.contains(key);
}

bool DependencySet::containsModule(const std::shared_ptr<const Module>& module) const {
  bool found = false;
  impl_->members.forEach([&](const Member& member, const Order&) { found = found || *member->module() == *module; });
  return found;
}

std::string DependencySet::toString() const {
  std::string text = "DependencySet(Set(";
  bool first = true;
  for (const Member& member : members()) {
    if (!first) text += ", ";
    first = false;
    text += member->toString();
  }
  return text + "), " + std::to_string(groupCount()) + " groups)";
}

bool DependencySet::operator==(const DependencySet& other) const {
  return impl_ == other.impl_ || impl_->members == other.impl_->members;
}

std::size_t DependencySet::hash() const {
  platform::callOnce(impl_->hashOnce, [this] {
    // Order-independent, as equality is.
    std::size_t sum = 0;
    impl_->members.forEach([&](const Member& member, const Order&) { sum += member->hash(); });
    impl_->hash = platform::hashCombine(impl_->members.size(), sum);
  });
  return impl_->hash;
}

}  // namespace dirizada::core
