/*
 * Adds a shared batch of entries to a cache, giving back the same cache when the batch is null,
 * empty or changes nothing.
 */
#include "dirizada/core/project_cache.h"

namespace dirizada::core {

ProjectCache ProjectCache::setAll(std::shared_ptr<const Entries> entries) const {
  if (entries == nullptr || entries->empty()) return *this;
  std::vector<std::pair<const ModuleVersion*, Cached>> added;
  added.reserve(entries->size());
  for (const auto& [key, cached] : *entries) added.emplace_back(&key, Cached{&cached});
  ProjectCache result;
  result.map_ = map_.setAll(added);
  if (result.map_.sameInstance(map_)) return *this;
  // The map points into the batch, so the result must own it too.
  result.owners_ = owners_.with(std::move(entries));
  return result;
}

}  // namespace dirizada::core
