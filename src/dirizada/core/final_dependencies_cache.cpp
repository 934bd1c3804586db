/*
 * Finds and adds lists in a map of bare addresses, which own nothing, so an update that changes
 * the map also hands the entries to the new cache's owners.
 */
#include "dirizada/core/final_dependencies_cache.h"

namespace dirizada::core {

const FinalDependenciesCache::DependencyList* FinalDependenciesCache::find(const Dependency* dependency) const {
  const Listed* listed = map_.find(dependency);
  return listed != nullptr ? listed->list : nullptr;
}

FinalDependenciesCache FinalDependenciesCache::setAll(std::shared_ptr<const Entries> entries) const {
  if (entries == nullptr || entries->empty()) return *this;
  std::vector<std::pair<const Dependency*, Listed>> added;
  added.reserve(entries->size());
  for (const auto& [dependency, list] : *entries) added.emplace_back(dependency.get(), Listed{list.get()});
  FinalDependenciesCache result;
  result.map_ = map_.setAll(added);
  // The map came back unchanged, so these entries need no owner here.
  if (result.map_.sameInstance(map_)) return *this;
  // Moved only now, as the loop above still reads through the pointer.
  result.owners_ = owners_.with(std::move(entries));
  return result;
}

}  // namespace dirizada::core
