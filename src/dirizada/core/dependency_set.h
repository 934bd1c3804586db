#pragma once
// The dependencies a resolution holds, grouped by the dependency without its
// exclusions, so that "is this dependency already covered?" asks only the
// members that differ from it in exclusions: a member covers a dependency
// when its exclusions are a structural subset of the dependency's. Inside a
// group a member hangs under the first root that covers it when it is
// added; a root added later never takes over earlier roots. Most groups
// are plain: one member that excludes nothing, its own key. The set keeps
// those as the member alone and stores a group only for the others.
//
// Values are immutable handles. Updates share every untouched group with
// the set they came from (the fix point adds and removes a few dependencies
// of a large set at every step), and an update that changes nothing gives
// back the very same set, with what it has computed.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "dirizada/containers/persistent_map.h"

namespace dirizada::core {

class Dependency;
class Module;

class DependencySet {
 public:
  using Member = std::shared_ptr<const Dependency>;

  static const DependencySet& empty();

  std::size_t size() const;
  /// Whether the set holds exactly this dependency (interned, so by identity).
  bool contains(const Dependency* dependency) const;
  /// The members in the order they were first added.
  std::vector<Member> members() const;
  /// Those for which `keep` holds, in the same order.
  std::vector<Member> members(const std::function<bool(const Dependency&)>& keep) const;
  /// The roots of every group, in the order they were first added; the set
  /// keeps them alive.
  const std::vector<const Dependency*>& minimizedSet() const;
  /// The number of groups.
  std::size_t groupCount() const;

  /// This set with the dependencies not yet held added; itself when all are.
  DependencySet add(const std::vector<Member>& dependencies) const;
  /// A set holding exactly `dependencies`, reached from this one by adding
  /// and removing the differences; itself when there are none. The set
  /// takes handles of those it adds; those it holds already it shares.
  DependencySet setValues(std::span<const Dependency* const> dependencies) const;
  /// When this set is `base` itself, or `setValues` made it from `base`:
  /// the members it added, in order (every other member is one of
  /// `base`'s); else null.
  const std::vector<const Dependency*>* addedTo(const DependencySet& base) const;
  /// Whether the set holds the dependency or a root of its group covers it.
  bool covers(const Member& dependency) const;
  /// Whether some member has exactly this module, attributes included.
  bool containsModule(const std::shared_ptr<const Module>& module) const;

  /// "DependencySet(Set(...), N groups)".
  std::string toString() const;
  /// By members alone; the grouping is not compared.
  bool operator==(const DependencySet& other) const;
  std::size_t hash() const;
  bool sameInstance(const DependencySet& other) const { return impl_ == other.impl_; }

  struct PointerHash {
    std::size_t operator()(const Member& dependency) const { return (*this)(dependency.get()); }
    std::size_t operator()(const Dependency* dependency) const { return std::hash<const void*>{}(dependency); }
  };
  /// Handles by identity, looked up by address too.
  struct PointerEqual {
    bool operator()(const Member& a, const Member& b) const { return a == b; }
    bool operator()(const Member& a, const Dependency* b) const { return a.get() == b; }
  };

 private:
  struct Group;
  using Groups = containers::PersistentMap<Member, std::shared_ptr<const Group>, PointerHash, PointerEqual>;
  /// A member's place in the order of first addition; it takes no part in
  /// equality, so re-adding a member keeps its first place.
  struct Order {
    std::uint64_t value;
    bool operator==(const Order&) const { return true; }
  };
  using Members = containers::PersistentMap<Member, Order, PointerHash, PointerEqual>;
  struct Impl;
  struct Owners;
  explicit DependencySet(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}
  const Members& memberMap() const;
  /// The members in the order they were first added.
  const std::vector<const Dependency*>& ordered() const;
  /// Whether the member is the whole of a plain group.
  static bool isPlain(const Groups& groups, const Dependency& member);
  /// The groups with the dependencies, distinct and none held yet, added;
  /// those that become roots are appended to `roots` when given.
  Groups addedGroups(const std::vector<Member>& dependencies, std::vector<const Dependency*>* roots) const;
  /// `groups` without the dependencies, each held.
  static Groups removedGroups(Groups groups, const std::vector<const Dependency*>& dependencies);
  /// The roots of `groups` among `ordered`, in that order.
  static std::vector<const Dependency*> rootsOf(const Groups& groups, const std::vector<const Dependency*>& ordered);

  std::shared_ptr<const Impl> impl_;
};

}  // namespace dirizada::core
