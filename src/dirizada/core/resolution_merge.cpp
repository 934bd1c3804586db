#include "dirizada/core/resolution_merge.h"

#include <optional>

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

Dependencies withVersion(const Dependencies& group, const VersionConstraint& version) {
  Dependencies rewritten;
  rewritten.reserve(group.size());
  for (const auto& dependency : group) rewritten.push_back(dependency->withVersionConstraint(version));
  return rewritten;
}

}  // namespace

version::ConstraintReconciliation reconcilerByMod(const std::shared_ptr<const Module>& module,
                                                  const ReconciliationByModule& reconciliation) {
  return reconciliation ? (*reconciliation)(module) : version::ConstraintReconciliation::Default;
}

MergeResult merge0(const Dependencies& dependencies, const ModuleVersions& forceVersions,
                   const ReconciliationByModule& reconciliation) {
  const auto overrides = overrideConstraints(dependencies);

  std::vector<std::shared_ptr<const Module>> modules;
  std::unordered_map<std::shared_ptr<const Module>, Dependencies> groups;
  for (const auto& dependency : dependencies) {
    auto [group, isNew] = groups.try_emplace(dependency->module());
    if (isNew) modules.push_back(dependency->module());
    group->second.push_back(dependency);
  }

  MergeResult result;
  const auto keep = [&](const std::shared_ptr<const Module>& module, const Dependencies& group,
                        const VersionConstraint& version) {
    result.merged.insert(result.merged.end(), group.begin(), group.end());
    result.versions.insert_or_assign(module, version);
  };
  for (const auto& module : modules) {
    const Dependencies& group = groups.at(module);
    if (const auto forced = forcedVersion(module, forceVersions)) {
      keep(module, withVersion(group, *forced), *forced);
      continue;
    }
    const auto moduleOverrides = overrides.find(module);
    if (group.size() == 1 && moduleOverrides == overrides.end()) {
      keep(module, group, group.front()->versionConstraint());
      continue;
    }
    std::vector<VersionConstraint> constraints;
    for (const auto& dependency : group) constraints.push_back(dependency->versionConstraint());
    if (moduleOverrides != overrides.end()) {
      constraints.insert(constraints.end(), moduleOverrides->second.begin(), moduleOverrides->second.end());
    }
    if (const auto reconciled = reconcilerByMod(module, reconciliation).reconcile(constraints)) {
      keep(module, withVersion(group, *reconciled), *reconciled);
    } else {
      result.conflicts.insert(result.conflicts.end(), group.begin(), group.end());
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
