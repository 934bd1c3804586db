#include "dirizada/core/dependency_set.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <utility>

#include "dirizada/containers/pointer_index.h"
#include "dirizada/core/dependency.h"
#include "dirizada/core/module.h"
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

// The handles that keep alive the members of a set `setValues` made. A set
// that only adds to the one it came from, as most fix-point steps do,
// shares that one's handles and holds only those it added: a handle of
// every member at every step would touch the count of each. A set that
// drops members holds its members anew, so that those dropped go.
struct DependencySet::Owners {
  std::shared_ptr<const Owners> before;
  std::vector<Member> members;
};

// A set holds its members two ways, each made from the other on first use:
// a map by member, which `add` changes in place of copying, and the lists
// of the members and of the roots in the order first added, which the fix
// point reads at every step and `setValues` makes from the lists of the set
// it changes. The lists hold addresses: the map keeps the members of a set
// `add` made alive, the owners those of a set `setValues` made.
struct DependencySet::Impl {
  Groups groups;
  std::size_t size = 0;
  mutable platform::OnceFlag membersOnce;
  mutable Members members;
  mutable platform::OnceFlag orderedOnce;
  mutable std::vector<const Dependency*> ordered;
  mutable platform::OnceFlag minimizedOnce;
  mutable std::vector<const Dependency*> minimized;
  mutable platform::OnceFlag hashOnce;
  mutable std::size_t hash = 0;
  // The set `setValues` made this one from, and the members it added.
  std::weak_ptr<const Impl> base;
  std::vector<const Dependency*> added;
  std::shared_ptr<const Owners> owners;
};

namespace {

std::uint64_t nextOrder() {
  static std::atomic<std::uint64_t> counter{0};
  return counter.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

const DependencySet& DependencySet::empty() {
  static const DependencySet kEmpty([] {
    auto impl = std::make_shared<Impl>();
    for (platform::OnceFlag* given : {&impl->membersOnce, &impl->orderedOnce, &impl->minimizedOnce}) {
      platform::callOnce(*given, [] {});
    }
    return std::shared_ptr<const Impl>(std::move(impl));
  }());
  return kEmpty;
}

std::size_t DependencySet::size() const { return impl_->size; }

bool DependencySet::contains(const Dependency* dependency) const { return memberMap().contains(dependency); }

const DependencySet::Members& DependencySet::memberMap() const {
  platform::callOnce(impl_->membersOnce, [this] {
    std::vector<std::pair<Member, Order>> members;
    members.reserve(size());
    for (const Dependency* member : ordered()) members.emplace_back(member->shared_from_this(), Order{nextOrder()});
    impl_->members = impl_->members.setAll(members);
  });
  return impl_->members;
}

const std::vector<const Dependency*>& DependencySet::ordered() const {
  platform::callOnce(impl_->orderedOnce, [this] {
    std::vector<std::pair<std::uint64_t, const Dependency*>> byOrder;
    byOrder.reserve(size());
    memberMap().forEach(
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

const std::vector<const Dependency*>& DependencySet::minimizedSet() const {
  platform::callOnce(impl_->minimizedOnce, [this] { impl_->minimized = rootsOf(impl_->groups, ordered()); });
  return impl_->minimized;
}

std::size_t DependencySet::groupCount() const {
  std::size_t count = impl_->groups.size();
  for (const Dependency* member : ordered()) count += isPlain(impl_->groups, *member) ? 1 : 0;
  return count;
}

bool DependencySet::isPlain(const Groups& groups, const Dependency& member) {
  return member.minimizedExclusions().isEmpty() && !groups.contains(&member);
}

DependencySet DependencySet::add(const std::vector<Member>& dependencies) const {
  std::vector<Member> fresh;
  std::unordered_set<Member, PointerHash> seen;
  for (const Member& dependency : dependencies) {
    if (!contains(dependency.get()) && seen.insert(dependency).second) fresh.push_back(dependency);
  }
  if (fresh.empty()) return *this;
  std::vector<std::pair<Member, Order>> ordered;
  ordered.reserve(fresh.size());
  for (const Member& dependency : fresh) ordered.emplace_back(dependency, Order{nextOrder()});
  auto made = std::make_shared<Impl>();
  made->groups = addedGroups(fresh, nullptr);
  made->size = size() + fresh.size();
  platform::callOnce(made->membersOnce, [&] { made->members = memberMap().setAll(ordered); });
  return DependencySet(std::move(made));
}

DependencySet::Groups DependencySet::addedGroups(const std::vector<Member>& dependencies,
                                                 std::vector<const Dependency*>* roots) const {
  // The groups this batch changes, each copied once, in the order changed.
  std::vector<std::pair<Member, std::shared_ptr<Group>>> changed;
  containers::PointerIndex changedAt;
  // The keys this batch adds as plain groups of themselves.
  containers::PointerIndex plainAdded;
  for (const Member& dependency : dependencies) {
    const auto addTo = [&](Group& group) {
      if (group.forceAdd(dependency) && roots != nullptr) roots->push_back(dependency.get());
    };
    Member key = dependency->clearExclusions();
    if (const std::size_t at = changedAt.find(key.get()); at != containers::PointerIndex::npos) {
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
      if (roots != nullptr) roots->push_back(dependency.get());
      continue;
    } else if (plainAdded.contains(key.get()) || contains(key.get())) {
      group = std::make_shared<Group>(Group::plain(key));
    } else {
      group = std::make_shared<Group>();
    }
    addTo(*group);
    changedAt.add(key.get());
    changed.emplace_back(std::move(key), std::move(group));
  }
  return impl_->groups.setAll(changed);
}

DependencySet::Groups DependencySet::removedGroups(Groups groups, const std::vector<const Dependency*>& dependencies) {
  for (const Dependency* dependency : dependencies) {
    const Member key = dependency->clearExclusions();
    const std::shared_ptr<const Group>* present = groups.find(key);
    if (present == nullptr) continue;
    const Member member = dependency->shared_from_this();
    if (!(*present)->contains(member)) continue;
    auto group = std::make_shared<Group>(**present);
    group->remove(member);
    groups = group->roots.empty() || group->isPlain(key) ? groups.erase(key) : groups.set(key, std::move(group));
  }
  return groups;
}

std::vector<const Dependency*> DependencySet::rootsOf(const Groups& groups,
                                                      const std::vector<const Dependency*>& ordered) {
  std::vector<const Dependency*> roots;
  for (const Dependency* member : ordered) {
    bool isRoot = isPlain(groups, *member);
    if (!isRoot) {
      const std::shared_ptr<const Group>* group = groups.find(member->clearExclusions());
      isRoot = group != nullptr && std::any_of((*group)->roots.begin(), (*group)->roots.end(),
                                               [&](const Group::Root& root) { return root.root.get() == member; });
    }
    if (isRoot) roots.push_back(member);
  }
  return roots;
}

DependencySet DependencySet::setValues(std::span<const Dependency* const> dependencies) const {
  // The values mostly begin with the members, in their order, and go on
  // with the new ones: the members they begin with are matched in place.
  // One walk over the other members, in order, finds both those that go
  // and, among the other values, those held already. Those that go leave
  // their groups in that order too.
  const std::vector<const Dependency*>& from = ordered();
  std::size_t common = 0;
  while (common < from.size() && common < dependencies.size() && from[common] == dependencies[common]) ++common;
  containers::PointerIndex wanted(dependencies.size() - common);
  std::vector<const Dependency*> distinct;
  distinct.reserve(dependencies.size() - common);
  for (std::size_t at = common; at < dependencies.size(); ++at) {
    if (wanted.add(dependencies[at]).second) distinct.push_back(dependencies[at]);
  }
  std::vector<bool> held(distinct.size(), false);
  std::vector<const Dependency*> kept;
  kept.reserve(common + distinct.size());
  kept.assign(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(common));
  if (!distinct.empty()) {
    // A value may repeat a member matched in place.
    for (const Dependency* member : kept) {
      if (const std::size_t at = wanted.find(member); at != containers::PointerIndex::npos) held[at] = true;
    }
  }
  std::vector<const Dependency*> removed;
  for (std::size_t index = common; index < from.size(); ++index) {
    const std::size_t at = wanted.find(from[index]);
    if (at == containers::PointerIndex::npos) {
      removed.push_back(from[index]);
    } else {
      held[at] = true;
      kept.push_back(from[index]);
    }
  }
  std::vector<Member> added;
  for (std::size_t at = 0; at < distinct.size(); ++at) {
    if (!held[at]) added.push_back(distinct[at]->shared_from_this());
  }
  if (added.empty() && removed.empty()) return *this;
  auto made = std::make_shared<Impl>();
  // The members kept keep their places and the added ones follow, in the
  // order added; while no member goes, no root does, and the added roots
  // follow the roots held.
  for (const Member& member : added) kept.push_back(member.get());
  made->size = kept.size();
  std::vector<const Dependency*> roots;
  if (removed.empty()) {
    roots.reserve(minimizedSet().size() + added.size());
    roots = minimizedSet();
    made->groups = addedGroups(added, &roots);
  } else {
    made->groups = removedGroups(addedGroups(added, nullptr), removed);
    roots = rootsOf(made->groups, kept);
  }
  made->base = impl_;
  made->added.reserve(added.size());
  for (const Member& member : added) made->added.push_back(member.get());
  auto owners = std::make_shared<Owners>();
  if (removed.empty() && impl_->owners != nullptr) {
    owners->before = impl_->owners;
  } else {
    const std::size_t keptBefore = kept.size() - added.size();
    owners->members.reserve(kept.size());
    for (std::size_t at = 0; at < keptBefore; ++at) owners->members.push_back(kept[at]->shared_from_this());
  }
  owners->members.insert(owners->members.end(), std::make_move_iterator(added.begin()),
                         std::make_move_iterator(added.end()));
  made->owners = std::move(owners);
  platform::callOnce(made->orderedOnce, [&] { made->ordered = std::move(kept); });
  platform::callOnce(made->minimizedOnce, [&] { made->minimized = std::move(roots); });
  return DependencySet(std::move(made));
}

const std::vector<const Dependency*>* DependencySet::addedTo(const DependencySet& base) const {
  static const std::vector<const Dependency*> kNone;
  if (impl_ == base.impl_) return &kNone;
  return impl_->base.lock() == base.impl_ ? &impl_->added : nullptr;
}

bool DependencySet::covers(const Member& dependency) const {
  if (contains(dependency.get())) return true;
  const Member key = dependency->clearExclusions();
  if (const std::shared_ptr<const Group>* group = impl_->groups.find(key)) return (*group)->covers(dependency);
  // A plain group's member excludes nothing, so it covers every other
  // member its group could have.
  return contains(key.get());
}

bool DependencySet::containsModule(const std::shared_ptr<const Module>& module) const {
  return std::any_of(ordered().begin(), ordered().end(),
                     [&](const Dependency* member) { return *member->module() == *module; });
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
  if (impl_ == other.impl_) return true;
  if (size() != other.size()) return false;
  // An update that changes nothing gives back the very set, so a set an
  // update made differs from the one it was made from.
  if (impl_->base.lock() == other.impl_ || other.impl_->base.lock() == impl_) return false;
  return memberMap() == other.memberMap();
}

std::size_t DependencySet::hash() const {
  platform::callOnce(impl_->hashOnce, [this] {
    // Order-independent, as equality is.
    std::size_t sum = 0;
    for (const Dependency* member : ordered()) sum += member->hash();
    impl_->hash = platform::hashCombine(size(), sum);
  });
  return impl_->hash;
}

}  // namespace dirizada::core
