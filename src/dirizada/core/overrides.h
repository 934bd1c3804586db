#pragma once
// Overrides: a dependency-management map that a dependency or a project
// carries, applied to the dependencies reached through it. Entries whose
// values are empty are never stored, and the only value without entries is
// the shared `empty`. Overrides are interned: equal values are one
// instance, so cached views, merges and interned dependencies stay shared.
// Copies are handles to one shared value; "the same instance" is
// `sameInstance`.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dirizada/core/dependency_management.h"

namespace dirizada::core {

class Overrides {
 public:
  using Key = DependencyManagement::Key;
  using Values = DependencyManagement::Values;
  using Map = DependencyManagement::Map;

  static const Overrides& empty();
  /// The map without its empty entries; `empty` when nothing is left.
  static Overrides apply(Map entries);
  /// All merged, earlier ones winning field by field; the one non-empty
  /// argument comes back as itself.
  static Overrides add(const std::vector<Overrides>& overrides);
  /// `add` of the two, without gathering them first.
  static Overrides add(const Overrides& first, const Overrides& second);
  /// The values `add(first, second)` holds for a key, found without merging
  /// the two from what each holds for it (null for nothing): null when
  /// neither has the key, in place when one alone has it, else completed
  /// into `completed`.
  static const Values* getAdded(const Values* first, const Values* second, std::optional<Values>& completed);

  /// The entry's values, or null; valid as long as this value.
  const Values* get(const Key& key) const;
  bool contains(const Key& key) const;
  bool isEmpty() const;
  bool nonEmpty() const { return !isEmpty(); }

  /// The accepted entries; this value itself when all are kept.
  Overrides filter(const std::function<bool(const Key&, const Values&)>& accept) const;
  /// Every entry replaced by `f`'s result (a later one wins a shared key);
  /// this value itself when every result equals its entry.
  Overrides map(const std::function<std::pair<Key, Values>(const Key&, const Values&)>& f) const;
  /// `apply` of the map `f` gives, or this value itself when it gives none.
  Overrides mapMap(const std::function<std::optional<Map>(const Map&)>& f) const;
  /// The distinct non-empty configurations of the entries, in the order
  /// first met (computed once).
  const std::vector<Configuration>& configurations() const;
  /// Whether a key text, a configuration, a version text or the exclusions
  /// still hold "$".
  bool hasProperties() const;
  /// The maps this value is made of: one, its entries.
  std::vector<Map> maps() const { return {entries()}; }
  /// The entries as one map.
  Map flatten() const;
  /// The entries marked global (computed once).
  const Overrides& global() const;
  /// The same entries, each marked global (computed once).
  Overrides enforceGlobalStrictVersions() const;
  /// The entries as dependencies inherit them, each passed through
  /// `inherited` (computed once).
  Overrides asInherited() const;
  /// The entry without configuration, not optional; a changed entry is not global.
  static Values inherited(const Values& values);

  const Map& entries() const;
  /// "Impl(Map(Key(...) -> Values(...), ...))".
  std::string toString() const;
  std::size_t hash() const;
  bool operator==(const Overrides& other) const;
  bool sameInstance(const Overrides& other) const { return impl_ == other.impl_; }

 private:
  struct Impl;
  explicit Overrides(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}
  static Overrides of(Map entries);
  // Both non-empty; the same instance for the same two instances.
  Overrides mergedWith(const Overrides& right) const;

  std::shared_ptr<const Impl> impl_;
};

}  // namespace dirizada::core

template <>
struct std::hash<dirizada::core::Overrides> {
  std::size_t operator()(const dirizada::core::Overrides& overrides) const { return overrides.hash(); }
};
