#pragma once
// MinimizedExclusions: the modules a dependency excludes below itself, sorted
// once into whole organizations, names excluded in every organization and
// exact pairs, or collapsed to "nothing" or "everything". An exclusion test is
// then at most three lookups, and a structural subset test lets a dependency
// set see that a dependency with more exclusions is covered by one with fewer.
// Copies are handles to one shared value; "the same instance" is
// `sameInstance`. A value made by `plus` may hold only its own entries and
// share the rest with the value it extends, so that many values built on one
// large common part (the excludes of a descriptor) cost their own parts only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "dirizada/core/coordinates.h"

namespace dirizada::core {

/// The wildcard coordinates "*" of exclusion pairs.
struct Exclusions {
  static const Organization allOrganizations;
  static const ModuleName allNames;
};

inline const Organization Exclusions::allOrganizations{"*"};
inline const ModuleName Exclusions::allNames{"*"};

class MinimizedExclusions {
 public:
  using Pair = std::pair<Organization, ModuleName>;
  using TextFunction = std::function<std::string(const std::string&)>;

  /// The minimized form of the pairs: `zero` for none, `one` as soon as the
  /// pair ("*", "*") occurs, else the three buckets (no further pruning).
  static MinimizedExclusions apply(const std::set<Pair>& exclusions);
  /// Excludes nothing; the exclusions of a new dependency.
  static const MinimizedExclusions& zero();
  /// Excludes everything.
  static const MinimizedExclusions& one();

  /// True when the module is not excluded.
  bool apply(const Organization& organization, const ModuleName& name) const;
  /// Excludes what either excludes; gives this value or `other` itself when
  /// the union is the very data of one of them.
  MinimizedExclusions join(const MinimizedExclusions& other) const;
  /// What `apply` gives for this value's pairs and `more` together (no
  /// pruning, unlike `join`). Shares this value's entries instead of copying
  /// them where `more` is the smaller part.
  MinimizedExclusions plus(const std::set<Pair>& more) const;
  /// `f` applied to every text, not minimized again (a text turned into "*"
  /// is a literal afterwards); nothing or everything come back as themselves.
  MinimizedExclusions map(const TextFunction& f) const;
  /// Conservative: true proves every module excluded here is excluded by
  /// `other`; buckets are compared only with their own counterparts.
  bool subsetOf(const MinimizedExclusions& other) const;
  /// Entries held: 0 for nothing, 1 for everything, else the three buckets.
  std::int32_t size() const;
  /// Entries this value holds itself, leaving out those it shares with the
  /// value it extends (`base`); `size` for a value that extends none.
  std::int32_t ownSize() const;
  /// The value whose entries this one shares, if it extends one.
  std::optional<MinimizedExclusions> base() const;
  /// The exclusions as pairs, wildcards written as "*".
  std::set<Pair> toSet() const;
  bool isEmpty() const;
  bool nonEmpty() const { return !isEmpty(); }
  /// Whether an organization or name text holds "$".
  bool hasProperties() const;

  /// "MinimizedExclusions(ExcludeNone)", "...(ExcludeAll)" or
  /// "...(ExcludeSpecific(Set(...), Set(...), Set(...)))".
  std::string toString() const;
  std::size_t hash() const;
  bool operator==(const MinimizedExclusions& other) const;
  /// Whether both handles share one value.
  bool sameInstance(const MinimizedExclusions& other) const { return data_ == other.data_; }

  /// The three buckets; all empty for nothing and for everything.
  std::set<Organization> byOrg() const;
  std::set<ModuleName> byModule() const;
  std::set<Pair> specific() const;

 private:
  struct Data;
  explicit MinimizedExclusions(std::shared_ptr<const Data> data) : data_(std::move(data)) {}

  std::shared_ptr<const Data> data_;
};

}  // namespace dirizada::core

template <>
struct std::hash<dirizada::core::MinimizedExclusions> {
  std::size_t operator()(const dirizada::core::MinimizedExclusions& exclusions) const { return exclusions.hash(); }
};
