#pragma once
// FinalDependenciesCache: the final dependencies a resolution found, by
// dependency, handed from each state to the next. At every step of the fix
// point the lists one state computed go into the cache of its next state,
// and the cache of the state before goes: the map copies and frees a share
// of its nodes each time. Its entries are addresses, so copying and freeing
// a node touches no reference count of the many dependencies and lists it
// names, which are cold by then (see containers::AddressMap).

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "dirizada/containers/address_map.h"

namespace dirizada::core {

class Dependency;

class FinalDependenciesCache {
 public:
  using DependencyPtr = std::shared_ptr<const Dependency>;
  using DependencyList = std::vector<DependencyPtr>;
  /// Lists by dependency, as one update adds them.
  using Entries = std::vector<std::pair<DependencyPtr, std::shared_ptr<const DependencyList>>>;

  FinalDependenciesCache() = default;

  std::size_t size() const { return map_.size(); }
  bool empty() const { return map_.empty(); }
  /// The list cached for the dependency, or null.
  const DependencyList* find(const Dependency* dependency) const { return map_.find(dependency); }

  /// This cache with the entries added, a later one for a dependency
  /// winning; this cache itself when it holds them all already. The cache
  /// keeps `entries` alive, and reads them only here: their owner may go on
  /// adding to them.
  FinalDependenciesCache setAll(std::shared_ptr<const Entries> entries) const {
    return FinalDependenciesCache(map_.setAll(std::move(entries), [](const Entries::value_type& entry) {
      return std::pair(entry.first.get(), entry.second.get());
    }));
  }

  /// Calls `f(dependency, list)` for every entry.
  template <class F>
  void forEach(F&& f) const {
    map_.forEach(std::forward<F>(f));
  }

  /// The same dependencies, with equal lists.
  bool operator==(const FinalDependenciesCache& other) const { return map_ == other.map_; }
  bool sameInstance(const FinalDependenciesCache& other) const { return map_.sameInstance(other.map_); }

 private:
  using Map = containers::AddressMap<Dependency, DependencyList, Entries>;
  explicit FinalDependenciesCache(Map map) : map_(std::move(map)) {}

  Map map_;
};

}  // namespace dirizada::core
