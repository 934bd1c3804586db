#include "dirizada/core/resolution_merge.h"

#include <optional>
#include <span>

#include "dirizada/core/dependency.h"
#include "dirizada/core/module.h"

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
    const std::vector<VersionConstraint>& constraints) const {
  std::lock_guard lock(mutex_);
  const auto found = entries_.find(module.get());
  if (found == entries_.end() || !(found->second.strategy == strategy) || found->second.constraints != constraints) {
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
  std::unordered_map<const Module*, std::size_t> groupOf;
  groupOf.reserve(dependencies.size());
  std::vector<std::size_t> group(dependencies.size());
  std::vector<std::size_t> sizes;
  for (std::size_t index = 0; index < dependencies.size(); ++index) {
    const auto [at, isNew] = groupOf.try_emplace(dependencies[index]->module().get(), sizes.size());
    if (isNew) sizes.push_back(0);
    group[index] = at->second;
    ++sizes[at->second];
  }
  std::vector<std::size_t> starts(sizes.size() + 1, 0);
  for (std::size_t g = 0; g < sizes.size(); ++g) starts[g + 1] = starts[g] + sizes[g];
  Dependencies grouped(dependencies.size());
  std::vector<std::size_t> filled(starts.begin(), starts.end() - 1);
  for (std::size_t index = 0; index < dependencies.size(); ++index)
    grouped[filled[group[index]]++] = dependencies[index];

  MergeResult result;
  result.merged.reserve(dependencies.size());
  result.versions.reserve(sizes.size());
  for (std::size_t g = 0; g < sizes.size(); ++g) {
    const std::span<const std::shared_ptr<const Dependency>> members(grouped.data() + starts[g], sizes[g]);
    const std::shared_ptr<const Module>& module = members.front()->module();
    const auto keep = [&](const VersionConstraint& version, bool rewrite) {
      for (const auto& dependency : members) {
        result.merged.push_back(rewrite ? dependency->withVersionConstraint(version) : dependency);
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
    std::vector<VersionConstraint> constraints;
    constraints.reserve(members.size());
    for (const auto& dependency : members) constraints.push_back(dependency->versionConstraint());
    if (moduleOverrides != overrides.end()) {
      constraints.insert(constraints.end(), moduleOverrides->second.begin(), moduleOverrides->second.end());
    }
    const version::ConstraintReconciliation strategy = reconcilerByMod(module, reconciliation);
    std::optional<std::optional<VersionConstraint>> known;
    if (remembered != nullptr) known = remembered->find(module, strategy, constraints);
    if (!known) {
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
