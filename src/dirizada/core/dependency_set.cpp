#include "dirizada/core/dependency_set.h"

#include <mutex>
#include <optional>
#include <unordered_map>

#include "dirizada/core/dependency.h"

namespace dirizada::core {

struct DependencySet::Impl {
  Set members;
  // Keyed by the member without exclusions.
  std::unordered_map<std::shared_ptr<const Dependency>, std::vector<std::shared_ptr<const Dependency>>> groups;
  mutable std::once_flag minimizedOnce;
  mutable std::optional<Set> minimized;

  void insert(const std::shared_ptr<const Dependency>& dependency) {
    if (members.insert(dependency).second) groups[dependency->clearExclusions()].push_back(dependency);
  }
};

namespace {

// `a` excludes no more than `b`, and strictly less when they differ.
bool excludesLess(const Dependency& a, const Dependency& b) {
  return a.minimizedExclusions().subsetOf(b.minimizedExclusions()) &&
         !b.minimizedExclusions().subsetOf(a.minimizedExclusions());
}

}  // namespace

const DependencySet& DependencySet::empty() {
  static const DependencySet kEmpty(std::make_shared<const Impl>());
  return kEmpty;
}

DependencySet DependencySet::setValues(const std::vector<std::shared_ptr<const Dependency>>& dependencies) {
  if (dependencies.empty()) return empty();
  auto impl = std::make_shared<Impl>();
  for (const auto& dependency : dependencies) impl->insert(dependency);
  return DependencySet(std::move(impl));
}

const DependencySet::Set& DependencySet::set() const { return impl_->members; }

const DependencySet::Set& DependencySet::minimizedSet() const {
  std::call_once(impl_->minimizedOnce, [this] {
    Set kept;
    for (const auto& [bare, group] : impl_->groups) {
      for (const auto& member : group) {
        bool covered = false;
        for (const auto& other : group) covered = covered || (other != member && excludesLess(*other, *member));
        if (!covered) kept.insert(member);
      }
    }
    impl_->minimized = std::move(kept);
  });
  return *impl_->minimized;
}

DependencySet DependencySet::add(const std::vector<std::shared_ptr<const Dependency>>& dependencies) const {
  std::shared_ptr<Impl> grown;
  for (const auto& dependency : dependencies) {
    if ((grown ? grown->members : impl_->members).contains(dependency)) continue;
    if (!grown) {
      grown = std::make_shared<Impl>();
      grown->members = impl_->members;
      grown->groups = impl_->groups;
    }
    grown->insert(dependency);
  }
  return grown ? DependencySet(std::move(grown)) : *this;
}

bool DependencySet::covers(const std::shared_ptr<const Dependency>& dependency) const {
  if (impl_->members.contains(dependency)) return true;
  const auto group = impl_->groups.find(dependency->clearExclusions());
  if (group == impl_->groups.end()) return false;
  for (const auto& member : group->second) {
    if (member->minimizedExclusions().subsetOf(dependency->minimizedExclusions())) return true;
  }
  return false;
}

bool DependencySet::operator==(const DependencySet& other) const {
  return impl_ == other.impl_ || impl_->members == other.impl_->members;
}

}  // namespace dirizada::core
