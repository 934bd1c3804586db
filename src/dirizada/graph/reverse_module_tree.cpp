/*
 * Turns the dependency forest around, so that each module can list who depends on it. apply()
 * gathers the modules of interest and the root requests, and fromDependencyTree() walks the forest
 * breadth first, recording every edge under the module it points to. The finished maps become
 * shared and constant, and each node holds pointers to them along with the edge that led to it.
 * dependees() then builds the next level from those maps without touching the resolution again.
 */
#include "dirizada/graph/reverse_module_tree.h"

#include <algorithm>
#include <deque>
#include <unordered_set>

namespace dirizada::graph {

using version::Version;
using version::VersionConstraint;

ReverseModuleTree::Node::Node(ModulePtr module, VersionConstraint reconciledVersionConstraint, Version retainedVersion0,
                              ModulePtr dependsOnModule, VersionConstraint dependsOnVersionConstraint,
                              Version dependsOnRetainedVersion0, bool excludedDependsOn, bool endorsedDependsOn,
                              std::shared_ptr<const Dependees> allDependees, std::shared_ptr<const Versions> versions,
                              std::shared_ptr<const RootVersions> rootDependencies)
    : module_(std::move(module)),
      reconciled_(std::move(reconciledVersionConstraint)),
      retained_(std::move(retainedVersion0)),
      dependsOnModule_(std::move(dependsOnModule)),
      dependsOnConstraint_(std::move(dependsOnVersionConstraint)),
      dependsOnRetained_(std::move(dependsOnRetainedVersion0)),
      excludedDependsOn_(excludedDependsOn),
      endorsedDependsOn_(endorsedDependsOn),
      allDependees_(std::move(allDependees)),
      versions_(std::move(versions)),
      rootDependencies_(std::move(rootDependencies)) {}

// A root request has no module behind it, so it is shown as the module depending on itself with
// the requested constraint. Such a node receives empty dependee and root maps, which makes it a
// leaf; with the real maps it would list the same requests again beneath itself.
std::vector<ReverseModuleTree::Node> ReverseModuleTree::Node::dependeesFromRoot() const {
  std::vector<Node> nodes;
  const auto constraints = rootDependencies_->find(module_);
  if (constraints == rootDependencies_->end() || !versions_->contains(module_)) return nodes;
  static const auto kNone = std::make_shared<const Dependees>();
  static const auto kNoRoots = std::make_shared<const RootVersions>();
  for (const VersionConstraint& constraint : constraints->second) {
    nodes.emplace_back(module_, constraint, versions_->at(module_).second, module_, constraint, retained_, false, false,
                       kNone, versions_, kNoRoots);
  }
  return nodes;
}

std::vector<ReverseModuleTree::Node> ReverseModuleTree::Node::actualDependees() const {
  std::vector<Node> nodes;
  const auto entries = allDependees_->find(module_);
  if (entries == allDependees_->end()) return nodes;
  for (const Dependee& dependee : entries->second) {
    const auto versions = versions_->find(dependee.module);
    // A dependee without recorded versions cannot be described and is skipped.
    if (versions == versions_->end()) continue;
    // The edge shifts by one level: this node's module and retained version become the dependsOn
    // side of the new node. If lib was retained at 2.0 and app wants 1.0, the node for app carries
    // app's own versions plus lib, 1.0 and 2.0.
    nodes.emplace_back(dependee.module, versions->second.first, versions->second.second, module_, dependee.wanted,
                       retained_, dependee.excluded, dependee.endorsed, allDependees_, versions_, rootDependencies_);
  }
  return nodes;
}

std::vector<ReverseModuleTree::Node> ReverseModuleTree::Node::dependees() const {
  std::vector<Node> nodes = dependeesFromRoot();
  std::vector<Node> actual = actualDependees();
  nodes.insert(nodes.end(), actual.begin(), actual.end());
  return nodes;
}

std::vector<ReverseModuleTree::Node> ReverseModuleTree::Node::dependeesOnPath() const {
  std::vector<Node> nodes = dependees();
  // With 2.0 retained, a root request for 2.0 is dropped while one for 1.0 stays, since that line
  // explains a difference. The test compares text, so a range that merely contains 2.0 also stays.
  std::erase_if(nodes, [&](const Node& node) {
    return node.module_ == module_ && node.dependsOnModule_ == module_ &&
           node.dependsOnConstraint_.asString() == node.dependsOnRetained_.repr();
  });
  return nodes;
}

bool ReverseModuleTree::Node::operator==(const Node& other) const {
  // Nodes from the same walk share their maps, so the pointer test usually spares a comparison of
  // whole maps; only nodes from separate walks compare contents.
  const auto sameMap = [](const auto& a, const auto& b) { return a == b || *a == *b; };
  return module_ == other.module_ && reconciled_ == other.reconciled_ && retained_ == other.retained_ &&
         dependsOnModule_ == other.dependsOnModule_ && dependsOnConstraint_ == other.dependsOnConstraint_ &&
         dependsOnRetained_ == other.dependsOnRetained_ && excludedDependsOn_ == other.excludedDependsOn_ &&
         endorsedDependsOn_ == other.endorsedDependsOn_ && sameMap(allDependees_, other.allDependees_) &&
         sameMap(versions_, other.versions_) && sameMap(rootDependencies_, other.rootDependencies_);
}

std::vector<ReverseModuleTree::Node> ReverseModuleTree::fromDependencyTree(
    const std::vector<ModulePtr>& modules, const std::vector<DependencyTree::Node>& forest,
    const RootVersions& rootVersions) {
  std::unordered_set<DependencyTree::Node> seen;
  // The maps are keyed by module pointer, so lookups succeed only when a module is represented by
  // the same object throughout.
  Dependees dependees;
  Versions versions;
  std::deque<DependencyTree::Node> queue(forest.begin(), forest.end());
  while (!queue.empty()) {
    const DependencyTree::Node node = queue.front();
    queue.pop_front();
    // Nodes are marked when taken out, not when queued, so an equal node may wait in the queue
    // twice and be expanded twice. That is harmless: the versions are simply assigned again and
    // the duplicate check below drops repeated edges. Cycles end because a node already marked is
    // not queued again.
    seen.insert(node);
    const ModulePtr module = node.dependency()->module();
    versions.insert_or_assign(module, std::pair(node.reconciledVersionConstraint(), node.retainedVersion0()));
    for (const DependencyTree::Node& child : node.children()) {
      if (!seen.contains(child)) queue.push_back(child);
      // The edge is recorded even when the child was seen before. If app and tool both depend on
      // lib, the second visit queues nothing new but must still add tool as a dependee of lib.
      auto& entries = dependees[child.dependency()->module()];
      const Dependee entry{module, child.dependency()->versionConstraint(), child.excluded(), child.endorsed()};
      if (std::find(entries.begin(), entries.end(), entry) == entries.end()) entries.push_back(entry);
    }
  }
  for (auto& [module, entries] : dependees) {
    // The stable sort keeps the order of the walk between entries of one module that differ only
    // in constraint or flags.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Dependee& a, const Dependee& b) { return a.module->listedBefore(*b.module); });
  }
  const auto sharedDependees = std::make_shared<const Dependees>(std::move(dependees));
  const auto sharedVersions = std::make_shared<const Versions>(std::move(versions));
  const auto sharedRoots = std::make_shared<const RootVersions>(rootVersions);
  std::vector<Node> tops;
  for (const ModulePtr& module : modules) {
    const auto found = sharedVersions->find(module);
    if (found == sharedVersions->end()) continue;
    const auto& [reconciled, retained] = found->second;
    // A top node has no edge leading to it, so it points at itself with its own reconciled
    // constraint and retained version.
    tops.emplace_back(module, reconciled, retained, module, reconciled, retained, false, false, sharedDependees,
                      sharedVersions, sharedRoots);
  }
  return tops;
}

std::vector<ReverseModuleTree::Node> ReverseModuleTree::apply(const core::Resolution& resolution,
                                                              const std::optional<std::vector<ModulePtr>>& roots,
                                                              bool withExclusions) {
  // The forest starts from all root dependencies even when particular modules are requested,
  // because their dependees can sit anywhere in the graph; the request only limits which top nodes
  // are returned.
  const std::vector<DependencyTree::Node> forest = DependencyTree::apply(resolution, std::nullopt, withExclusions);
  std::vector<ModulePtr> modules;
  if (roots) {
    modules = *roots;
  } else {
    for (const auto& dependency : resolution.minimizedDependencies(true, false, true)) {
      modules.push_back(dependency->module());
    }
  }
  RootVersions rootVersions;
  for (const auto& root : resolution.rootDependencies()) {
    auto& constraints = rootVersions[root->module()];
    // Equal constraints on one module are kept once, in the order of the roots: requests for 1.0,
    // 2.0 and 1.0 leave 1.0 and 2.0, and so two root lines rather than three.
    if (std::find(constraints.begin(), constraints.end(), root->versionConstraint()) == constraints.end()) {
      constraints.push_back(root->versionConstraint());
    }
  }
  return fromDependencyTree(modules, forest, rootVersions);
}

}  // namespace dirizada::graph
