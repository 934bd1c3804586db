#include "dirizada/core/project_cache.h"

namespace dirizada::core {

ProjectCache ProjectCache::setAll(Entries entries) const {
  if (entries.empty()) return *this;
  auto owned = std::make_shared<const Entries>(std::move(entries));
  std::vector<std::pair<const ModuleVersion*, Cached>> added;
  added.reserve(owned->size());
  for (const auto& [key, cached] : *owned) added.emplace_back(&key, Cached{&cached});
  ProjectCache result;
  result.map_ = map_.setAll(added);
  if (result.map_.sameInstance(map_)) return *this;
  result.owners_ = owners_.with(std::move(owned));
  return result;
}

}  // namespace dirizada::core
