#include "dirizada/core/resolution_merge.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>

#include "dirizada/core/dependency.h"
#include "dirizada/core/module.h"
#include "dirizada/util/pointer_index.h"

namespace dirizada::core {

using version::VersionConstraint;

namespace {

using Dependencies = std::vector<std::shared_ptr<const Dependency>>;

// A module has one entry here per global strict version carried for it, in
// the order the dependencies carry them.
std::unordered_map<std::shared_ptr<const Module>, std::vector<VersionConstraint>> overrideConstraints(
    const Dependencies& dependencies) {
  std::unordered_map<std::shared_ptr<const Module>, std::vector<VersionConstraint>> constraints;
  for (const auto& dependency : dependencies) {
    if (dependency->overrides().isEmpty()) continue;
    const Overrides global = dependency->overrides().global();
    for (const auto& [key, values] : global.entries()) {
      const auto fake = values.fakeDependency(key);
      constraints[fake->module()].push_back(fake->versionConstraint());
    }
  }
  return constraints;
}

std::optional<VersionConstraint> forcedVersion(const std::shared_ptr<const Module>& module,
                                               const ModuleVersions& forceVersions) {
  if (forceVersions.empty()) return std::nullopt;
  const std::shared_ptr<const Module> candidates[] = {
      module,
      Module::apply(Organization("*"), module->name(), module->attributes()),
      Module::apply(module->organization(), ModuleName("*"), module->attributes()),
  };
  for (const auto& candidate : candidates) {
    if (const auto found = forceVersions.find(candidate); found != forceVersions.end()) return found->second;
  }
  return std::nullopt;
}

}  // namespace

version::ConstraintReconciliation reconcilerByMod(const std::shared_ptr<const Module>& module,
                                                  const ReconciliationByModule& reconciliation) {
  return reconciliation ? (*reconciliation)(module) : version::ConstraintReconciliation::Default;
}

std::optional<std::optional<VersionConstraint>> ReconciledConstraints::find(
    const std::shared_ptr<const Module>& module, version::ConstraintReconciliation strategy,
    std::span<const std::shared_ptr<const Dependency>> members, std::span<const VersionConstraint> extra) const {
  std::lock_guard lock(mutex_);
  const auto found = entries_.find(module.get());
  if (found == entries_.end() || !(found->second.strategy == strategy)) return std::nullopt;
  const std::vector<VersionConstraint>& known = found->second.constraints;
  if (known.size() != members.size() + extra.size()) return std::nullopt;
  for (std::size_t index = 0; index < members.size(); ++index) {
    if (!(known[index] == members[index]->versionConstraint())) return std::nullopt;
  }
  if (!std::equal(extra.begin(), extra.end(), known.begin() + static_cast<std::ptrdiff_t>(members.size()))) {
    return std::nullopt;
  }
  return found->second.outcome;
}

void ReconciledConstraints::remember(const std::shared_ptr<const Module>& module,
                                     version::ConstraintReconciliation strategy,
                                     std::vector<VersionConstraint> constraints,
                                     std::optional<VersionConstraint> outcome) {
  std::lock_guard lock(mutex_);
  entries_.insert_or_assign(module.get(), Entry{module, strategy, std::move(constraints), std::move(outcome)});
}

MergeResult merge0(const Dependencies& dependencies, const ModuleVersions& forceVersions,
                   const ReconciliationByModule& reconciliation, ReconciledConstraints* remembered) {
  const auto overrides = overrideConstraints(dependencies);

  // The dependencies grouped by module in one flat list, modules in the
  // order they first appear: a merge runs at every step over every
  // dependency, so it builds no container per module.
  util::PointerIndex groupOf(dependencies.size());
  std::vector<std::uint32_t> group(dependencies.size());
  std::vector<std::uint32_t> sizes;
  for (std::size_t index = 0; index < dependencies.size(); ++index) {
    const auto [at, isNew] = groupOf.add(dependencies[index]->module().get());
    if (isNew) sizes.push_back(0);
    group[index] = static_cast<std::uint32_t>(at);
    ++sizes[at];
  }
  std::vector<std::uint32_t> starts(sizes.size() + 1, 0);
  for (std::size_t g = 0; g < sizes.size(); ++g) starts[g + 1] = starts[g] + sizes[g];
  std::vector<const std::shared_ptr<const Dependency>*> grouped(dependencies.size());
  std::vector<std::uint32_t> filled(starts.begin(), starts.end() - 1);
  for (std::size_t index = 0; index < dependencies.size(); ++index)
    grouped[filled[group[index]]++] = &dependencies[index];

  MergeResult result;
  result.merged.reserve(dependencies.size());
  result.versions.reserve(sizes.size());
  Dependencies members;
  const std::vector<VersionConstraint> none;
  for (std::size_t g = 0; g < sizes.size(); ++g) {
    members.clear();
    for (std::size_t at = starts[g]; at < starts[g + 1]; ++at) members.push_back(*grouped[at]);
    const std::shared_ptr<const Module>& module = members.front()->module();
    const auto keep = [&](const VersionConstraint& version, bool rewrite) {
      for (const auto& dependency : members) {
        const bool same = !rewrite || dependency->versionConstraint() == version;
        result.merged.push_back(same ? dependency : dependency->withVersionConstraint(version));
      }
      result.versions.insert_or_assign(module, version);
    };
    if (const auto forced = forcedVersion(module, forceVersions)) {
      keep(*forced, true);
      continue;
    }
    const auto moduleOverrides = overrides.find(module);
    if (members.size() == 1 && moduleOverrides == overrides.end()) {
      keep(members.front()->versionConstraint(), false);
      continue;
    }
    const std::vector<VersionConstraint>& extra = moduleOverrides != overrides.end() ? moduleOverrides->second : none;
    const version::ConstraintReconciliation strategy = reconcilerByMod(module, reconciliation);
    std::optional<std::optional<VersionConstraint>> known;
    if (remembered != nullptr) known = remembered->find(module, strategy, members, extra);
    if (!known) {
      std::vector<VersionConstraint> constraints;
      constraints.reserve(members.size() + extra.size());
      for (const auto& dependency : members) constraints.push_back(dependency->versionConstraint());
      constraints.insert(constraints.end(), extra.begin(), extra.end());
      known = strategy.reconcile(constraints);
      if (remembered != nullptr) remembered->remember(module, strategy, std::move(constraints), *known);
    }
    if (*known) {
      keep(**known, true);
    } else {
      result.conflicts.insert(result.conflicts.end(), members.begin(), members.end());
    }
  }
  return result;
}

std::map<DependencyManagement::Key, std::vector<std::string>> versions(
    const std::vector<Project::Entry>& entries, const std::function<bool(const Variant&)>& configurationUsed,
    const Overrides& settled) {
  std::map<DependencyManagement::Key, std::vector<std::string>> stated;
  for (const auto& [variant, dependency] : entries) {
    if (!variant.isEmpty() && !configurationUsed(variant)) continue;
    const auto& key = dependency->depManagementKey();
    const std::string& text = dependency->versionConstraint().asString();
    if (text.empty() || settled.contains(key)) continue;
    stated[key].push_back(text);
  }
  return stated;
}

}  // namespace dirizada::core
