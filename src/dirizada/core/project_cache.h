#pragma once
// ProjectCache: the completed projects a resolution fetched, by key, handed
// from each state to the next. Every addition copies the nodes on the paths
// of its keys, and the state before frees the nodes it alone held. Its
// entries are addresses, so copying and freeing a node touches no reference
// count of the modules, constraints and projects it names, which are cold
// by then. The handles that keep those alive are held apart, one batch per
// addition, shared with every cache made from this one.

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "dirizada/core/artifact_source.h"
#include "dirizada/core/module_version.h"
#include "dirizada/util/persistent_map.h"
#include "dirizada/util/shared_batches.h"

namespace dirizada::core {

class ProjectCache {
 public:
  using Entries = std::vector<std::pair<ModuleVersion, CachedProject>>;

  std::size_t size() const { return map_.size(); }
  bool empty() const { return map_.empty(); }
  /// The project cached under the key, or null.
  const CachedProject* find(const ModuleVersion& key) const { return find(ModuleVersionRef::of(key)); }
  const CachedProject* find(const ModuleVersionRef& key) const {
    const Cached* cached = map_.find(key);
    return cached != nullptr ? cached->project : nullptr;
  }
  bool contains(const ModuleVersion& key) const { return find(key) != nullptr; }
  bool contains(const ModuleVersionRef& key) const { return find(key) != nullptr; }

  /// This cache with the entries added, a later one for a key winning; this
  /// cache itself when it holds them all already. The cache keeps `entries`
  /// alive.
  ProjectCache setAll(std::shared_ptr<const Entries> entries) const;

  /// Calls `f(key, cached)` for every entry.
  template <class F>
  void forEach(F&& f) const {
    map_.forEach([&f](const ModuleVersion* key, const Cached& cached) { f(*key, *cached.project); });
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
  struct Cached {
    const CachedProject* project;
    bool operator==(const Cached& other) const { return project == other.project || *project == *other.project; }
  };
  util::PersistentMap<const ModuleVersion*, Cached, KeyHash, KeyEqual> map_;
  util::SharedBatches<Entries> owners_;
};

}  // namespace dirizada::core
