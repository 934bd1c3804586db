#pragma once
// The dependencies a resolution holds, grouped by the dependency without its
// exclusions, so that "is this dependency already covered?" asks only the
// members that differ from it in exclusions: a member covers a dependency
// when it excludes no more than the dependency does. Values are immutable
// handles to a shared body.

#include <memory>
#include <unordered_set>
#include <vector>

namespace dirizada::core {

class Dependency;

class DependencySet {
 public:
  /// Interned dependencies, so membership is identity.
  using Set = std::unordered_set<std::shared_ptr<const Dependency>>;

  static const DependencySet& empty();
  /// A set holding exactly `dependencies`.
  static DependencySet setValues(const std::vector<std::shared_ptr<const Dependency>>& dependencies);

  const Set& set() const;
  /// The members that no other member covers (computed once).
  const Set& minimizedSet() const;
  /// This set with the dependencies not yet held added; itself when all are.
  DependencySet add(const std::vector<std::shared_ptr<const Dependency>>& dependencies) const;
  /// Whether the set holds the dependency or a member that differs from it
  /// only by excluding less.
  bool covers(const std::shared_ptr<const Dependency>& dependency) const;

  bool operator==(const DependencySet& other) const;
  bool sameInstance(const DependencySet& other) const { return impl_ == other.impl_; }

 private:
  struct Impl;
  explicit DependencySet(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}

  std::shared_ptr<const Impl> impl_;
};

}  // namespace dirizada::core
