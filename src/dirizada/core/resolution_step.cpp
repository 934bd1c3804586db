// The fix-point step: what a state still misses, what its next state is,
// when it is done, and how fetched projects and errors enter it.

#include <atomic>
#include <unordered_map>
#include <unordered_set>

#include "dirizada/core/resolution.h"
#include "dirizada/core/resolution_views.h"
#include "platform/failure.h"

namespace dirizada::core {

namespace {

std::uint64_t nextErrorOrder() {
  static std::atomic<std::uint64_t> counter{0};
  return counter.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

Resolution::DependencyList Resolution::dependencies() const { return dependencySet().members(); }

const Resolution::DependencyList& Resolution::processedRootDependencies() const {
  return views().processedRootDependencies.get([this] {
    DependencyList roots;
    if (!hasAllBoms()) return roots;
    const Overrides& global = bomDepMgmtOverrides();
    for (const DependencyPtr& root : rootDependencies()) {
      const DependencyPtr configured = withDefaultConfig(root, defaultConfiguration());
      if (global.nonEmpty()) {
        const DependencyPtr managed = configured->addOverrides(global);
        const auto entry = global.get(managed->depManagementKey());
        const bool stated = !managed->versionConstraint().asString().empty();
        roots.push_back(!stated && entry ? managed->withVersionConstraint(entry->versionConstraint()) : managed);
        continue;
      }
      // Without resolution-wide BOMs a root takes its own BOMs' versions;
      // those forcing their versions win over a version the root states.
      const Overrides own = bomEntries(configured->boms());
      std::vector<BomDependency> forcing;
      for (const BomDependency& bom : configured->boms()) {
        if (bom.forceOverrideVersions()) forcing.push_back(bom);
      }
      const Overrides forced = bomEntries(forcing);
      const DependencyPtr managed = configured->addOverrides(own);
      const DependencyManagement::Key& key = managed->depManagementKey();
      if (const auto entry = forced.get(key)) {
        roots.push_back(managed->withVersionConstraint(entry->versionConstraint()));
      } else if (!managed->versionConstraint().asString().empty()) {
        roots.push_back(managed);
      } else if (const auto ownEntry = own.get(key)) {
        roots.push_back(managed->withVersionConstraint(ownEntry->versionConstraint()));
      } else {
        roots.push_back(managed);
      }
    }
    return roots;
  });
}

const Resolution::TransitiveDependenciesAndErrors& Resolution::transitiveDependenciesAndErrors() const {
  return views().transitiveDependenciesAndErrors.get([this] {
    TransitiveDependenciesAndErrors result;
    for (const DependencyPtr& dependency : dependencySet().minimizedSet()) {
      if (conflicts().contains(dependency)) continue;
      const SharedFinalDependencies followed = sharedFinalDependencies(dependency);
      if (followed.isLeft()) {
        result.errors.emplace_back(dependency, followed.left());
      } else {
        result.dependencies.insert(result.dependencies.end(), followed.right()->begin(), followed.right()->end());
      }
    }
    return result;
  });
}

const MergeResult& Resolution::nextDependenciesAndConflicts() const {
  return views().nextDependenciesAndConflicts.get([this] {
    DependencyList all = processedRootDependencies();
    const DependencyList& transitive = transitiveDependencies();
    all.insert(all.end(), transitive.begin(), transitive.end());
    return merge0(all, forceVersions0(), reconciliation0(), impl_->reconciled.get());
  });
}

const Resolution::ReverseDependencies& Resolution::reverseDependencies() const {
  return views().reverseDependencies.get([this] {
    const MergeResult& next = nextDependenciesAndConflicts();
    DependencyHashSet known;
    for (const DependencyPtr& dependency : next.merged) known.insert(dependency->clearVersion());
    for (const DependencyPtr& dependency : next.conflicts) known.insert(dependency->clearVersion());
    ReverseDependencies reverse;
    for (const DependencyPtr& parent : next.merged) {
      const SharedFinalDependencies children = sharedFinalDependencies(parent);
      if (children.isLeft()) continue;
      const DependencyPtr bareParent = parent->clearVersion();
      for (const DependencyPtr& child : *children.right()) {
        DependencyPtr bareChild = child->clearVersion();
        if (known.contains(bareChild)) reverse[std::move(bareChild)].push_back(bareParent);
      }
    }
    return reverse;
  });
}

const Resolution::DependencyHashSet& Resolution::remainingDependencies() const {
  return views().remainingDependencies.get([this] {
    DependencyHashSet roots;
    for (const DependencyPtr& root : processedRootDependencies()) roots.insert(root->clearVersion());
    // What nothing still brought in drops, until nothing more drops: a
    // dependency only dropped ones brought in drops too, while dependencies
    // that only bring in each other stay. Each dependency counts the
    // bringers that may still keep it; dropping one lowers its children's
    // counts.
    const ReverseDependencies& reverse = reverseDependencies();
    std::unordered_map<const Dependency*, std::size_t> indexOf;
    indexOf.reserve(reverse.size());
    std::vector<const DependencyPtr*> keys;
    keys.reserve(reverse.size());
    for (const auto& [dependency, dependents] : reverse) {
      indexOf.emplace(dependency.get(), keys.size());
      keys.push_back(&dependency);
    }
    std::vector<std::size_t> keepers(keys.size(), 0);
    std::vector<std::vector<std::size_t>> children(keys.size());
    std::vector<bool> isRoot(keys.size());
    std::size_t index = 0;
    for (const auto& [dependency, dependents] : reverse) {
      isRoot[index] = roots.contains(dependency);
      for (const DependencyPtr& parent : dependents) {
        const auto parentIndex = indexOf.find(parent.get());
        if (parentIndex != indexOf.end()) {
          ++keepers[index];
          children[parentIndex->second].push_back(index);
        } else if (roots.contains(parent)) {
          ++keepers[index];
        }
      }
      ++index;
    }
    std::vector<bool> dropped(keys.size(), false);
    std::vector<std::size_t> toDrop;
    for (std::size_t key = 0; key < keys.size(); ++key) {
      if (keepers[key] == 0 && !isRoot[key]) toDrop.push_back(key);
    }
    while (!toDrop.empty()) {
      const std::size_t key = toDrop.back();
      toDrop.pop_back();
      dropped[key] = true;
      for (const std::size_t child : children[key]) {
        if (!dropped[child] && --keepers[child] == 0 && !isRoot[child]) toDrop.push_back(child);
      }
    }
    DependencyHashSet remaining = std::move(roots);
    for (std::size_t key = 0; key < keys.size(); ++key) {
      if (!dropped[key]) remaining.insert(*keys[key]);
    }
    return remaining;
  });
}

const Resolution::DependencyList& Resolution::newDependencies() const {
  return views().newDependencies.get([this] {
    const DependencyHashSet& remaining = remainingDependencies();
    DependencyList kept;
    DependencyHashSet seen;
    for (const DependencyPtr& dependency : nextDependenciesAndConflicts().merged) {
      if (remaining.contains(dependency->clearVersion()) && seen.insert(dependency).second) kept.push_back(dependency);
    }
    return kept;
  });
}

const std::vector<ModuleVersion>& Resolution::missingFromCache() const {
  return views().missingFromCache.get([this] {
    OrderedKeys missing;
    const auto consider = [&](const ModuleVersion& key) {
      if (!projectCache0().contains(key) && !errorCache().contains(key)) missing.add(key);
    };
    for (const BomDependency& bom : allBomModuleVersions()) consider(bom.moduleVersionConstraint());
    for (const DependencyPtr& dependency : dependencies()) {
      consider({dependency->module(), dependency->versionConstraint()});
    }
    for (const DependencyPtr& dependency : nextDependenciesAndConflicts().merged) {
      consider({dependency->module(), dependency->versionConstraint()});
    }
    return std::move(missing).take();
  });
}

bool Resolution::isDone() const {
  return views().isDone.get([this] {
    if (!missingFromCache().empty()) return false;
    const DependencyList& conflicting = nextDependenciesAndConflicts().conflicts;
    DependencyHashSet next(newDependencies().begin(), newDependencies().end());
    next.insert(conflicting.begin(), conflicting.end());
    if (next.size() != dependencySet().size()) return false;
    for (const DependencyPtr& dependency : next) {
      if (!dependencySet().contains(dependency)) return false;
    }
    const DependencyHashSet conflictSet(conflicting.begin(), conflicting.end());
    if (conflictSet.size() != conflicts().size()) return false;
    for (const DependencyPtr& dependency : conflictSet) {
      if (!conflicts().contains(dependency)) return false;
    }
    return true;
  });
}

const Resolution& Resolution::nextNoMissingUnsafe() const {
  return views().nextNoMissingUnsafe.get([this] {
    const DependencyList& conflicting = nextDependenciesAndConflicts().conflicts;
    DependencyList next = newDependencies();
    next.insert(next.end(), conflicting.begin(), conflicting.end());
    Conflicts conflictSet;
    for (const DependencyPtr& dependency : conflicting) conflictSet = conflictSet.insert(dependency);
    return copyWithCache(rootDependencies(), dependencySet().setValues(next), std::move(conflictSet), errorCache());
  });
}

Resolution Resolution::nextIfNoMissing() const {
  Resolution state = *this;
  for (std::size_t step = 0; step < kMaxStepsWithoutFetch; ++step) {
    if (!state.missingFromCache().empty()) return state;
    Resolution next = state.nextNoMissingUnsafe();
    if (next == state) return state;
    state = std::move(next);
  }
  return state;
}

Resolution::FinalDependenciesCache Resolution::cacheWithMemo() const {
  FinalDependenciesCache cache = finalDependenciesCache();
  std::lock_guard lock(views().memoMutex);
  for (const auto& [dependency, list] : views().memo) cache = cache.set(dependency, SharedDependencies{list});
  return cache;
}

Resolution Resolution::copyWithCache(DependencyList rootDependencies, DependencySet dependencySet, Conflicts conflicts,
                                     ErrorCache errorCache) const {
  Fields fields = impl_->fields;
  fields.rootDependencies = std::move(rootDependencies);
  fields.dependencySet = std::move(dependencySet);
  fields.conflicts = std::move(conflicts);
  fields.errorCache = std::move(errorCache);
  fields.finalDependenciesCache = cacheWithMemo();
  return successor(std::move(fields));
}

Resolution Resolution::addToErrorCache0(const std::vector<ErrorEntry>& entries) const {
  ErrorCache errors = errorCache();
  for (const auto& [key, messages] : entries) errors = errors.set(key, CachedErrors{messages, nextErrorOrder()});
  return copyWithCache(rootDependencies(), dependencySet(), conflicts(), std::move(errors));
}

Resolution Resolution::addToProjectCache0(const std::vector<ProjectEntry>& entries) const {
  std::string already;
  for (const auto& [key, cached] : entries) {
    if (!projectCache0().contains(key)) continue;
    already += (already.empty() ? "" : ", ") + moduleVersionText(key);
  }
  if (!already.empty()) {
    throw platform::Failure(platform::kAssertionError,
                            "assertion failed: Projects already added in resolution: " + already);
  }
  Fields fields = impl_->fields;
  fields.finalDependenciesCache = cacheWithMemo();
  for (const auto& [key, cached] : entries) {
    // Without extra or forced properties the project's own stay as they are.
    std::optional<Project> withExtra;
    if (!extraProperties().empty() || !forceProperties().empty()) {
      std::vector<Project::Property> properties = extraProperties();
      for (const auto& property : cached.project->properties()) {
        if (!forceProperties().contains(property.first)) properties.push_back(property);
      }
      properties.insert(properties.end(), forceProperties().begin(), forceProperties().end());
      withExtra = cached.project->withProperties(std::move(properties));
    }
    auto completed =
        std::make_shared<const Project>(withDependencyManagement(withExtra ? *withExtra : *cached.project));
    fields.projectCache0 = fields.projectCache0.set(key, CachedProject{cached.source, std::move(completed)});
  }
  return successor(std::move(fields));
}

}  // namespace dirizada::core
