#pragma once
// ProjectCache: the completed projects a resolution fetched, by key, handed
// from each state to the next. Every addition copies the nodes on the paths
// of its keys, and the state before frees the nodes it alone held. Its
// entries are addresses, so copying and freeing a node touches no reference
// count of the modules, constraints and projects it names, which are cold
// by then (see containers::AddressMap).

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "dirizada/containers/address_map.h"
#include "dirizada/core/artifact_source.h"
#include "dirizada/core/module_version.h"

namespace dirizada::core {

class ProjectCache {
 public:
  using Entries = std::vector<std::pair<ModuleVersion, CachedProject>>;

  ProjectCache() = default;

  std::size_t size() const { return map_.size(); }
  bool empty() const { return map_.empty(); }
  /// The project cached under the key, or null.
  const CachedProject* find(const ModuleVersion& key) const { return find(ModuleVersionRef::of(key)); }
  const CachedProject* find(const ModuleVersionRef& key) const { return map_.find(key); }
  bool contains(const ModuleVersion& key) const { return find(key) != nullptr; }
  bool contains(const ModuleVersionRef& key) const { return find(key) != nullptr; }

  /// This cache with the entries added, a later one for a key winning; this
  /// cache itself when it holds them all already. The cache keeps `entries`
  /// alive.
  ProjectCache setAll(std::shared_ptr<const Entries> entries) const {
    return ProjectCache(map_.setAll(
        std::move(entries), [](const Entries::value_type& entry) { return std::pair(&entry.first, &entry.second); }));
  }

  /// Calls `f(key, cached)` for every entry.
  template <class F>
  void forEach(F&& f) const {
    map_.forEach(std::forward<F>(f));
  }

  /// The same keys, with equal projects.
  bool operator==(const ProjectCache& other) const { return map_ == other.map_; }
  bool sameInstance(const ProjectCache& other) const { return map_.sameInstance(other.map_); }

 private:
  struct KeyHash {
    std::size_t operator()(const ModuleVersion* key) const { return ModuleVersionHash{}(*key); }
    std::size_t operator()(const ModuleVersionRef& key) const { return key.hash; }
  };
  struct KeyEqual {
    bool operator()(const ModuleVersion* a, const ModuleVersion* b) const { return a == b || *a == *b; }
    bool operator()(const ModuleVersion* a, const ModuleVersionRef& b) const { return ModuleVersionEqual{}(*a, b); }
  };
  using Map = containers::AddressMap<ModuleVersion, CachedProject, Entries, KeyHash, KeyEqual>;
  explicit ProjectCache(Map map) : map_(std::move(map)) {}

  Map map_;
};

}  // namespace dirizada::core
