#pragma once
// The dependency tree of a finished resolution upside down: for each module
// of interest a node whose dependees are the modules that depend on it, each
// with the constraint it wants, up to the root dependencies. The graph is
// walked once; nodes compute their dependees from the maps the walk filled,
// so a walk over a cycle must bound itself (the tree printer skips
// ancestors).

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "dirizada/core/module.h"
#include "dirizada/core/resolution.h"
#include "dirizada/graph/dependency_tree.h"
#include "dirizada/version/version.h"
#include "dirizada/version/version_constraint.h"

namespace dirizada::graph {

class ReverseModuleTree {
 public:
  using ModulePtr = std::shared_ptr<const core::Module>;
  struct Dependee {
    ModulePtr module;
    version::VersionConstraint wanted;
    bool excluded;
    bool endorsed;
    bool operator==(const Dependee&) const = default;
  };
  using Dependees = std::unordered_map<ModulePtr, std::vector<Dependee>>;
  using Versions = std::unordered_map<ModulePtr, std::pair<version::VersionConstraint, version::Version>>;
  using RootVersions = std::unordered_map<ModulePtr, std::vector<version::VersionConstraint>>;

  class Node {
   public:
    Node(ModulePtr module, version::VersionConstraint reconciledVersionConstraint, version::Version retainedVersion0,
         ModulePtr dependsOnModule, version::VersionConstraint dependsOnVersionConstraint,
         version::Version dependsOnRetainedVersion0, bool excludedDependsOn, bool endorsedDependsOn,
         std::shared_ptr<const Dependees> allDependees, std::shared_ptr<const Versions> versions,
         std::shared_ptr<const RootVersions> rootDependencies);

    const ModulePtr& module() const { return module_; }
    const version::VersionConstraint& reconciledVersionConstraint() const { return reconciled_; }
    const version::Version& retainedVersion0() const { return retained_; }
    /// The module one level down that `module` depends on; itself for a top node.
    const ModulePtr& dependsOnModule() const { return dependsOnModule_; }
    const version::VersionConstraint& dependsOnVersionConstraint() const { return dependsOnConstraint_; }
    const version::Version& dependsOnRetainedVersion0() const { return dependsOnRetained_; }
    bool excludedDependsOn() const { return excludedDependsOn_; }
    bool endorsedDependsOn() const { return endorsedDependsOn_; }

    /// The root dependencies' requests, then the modules depending on this
    /// one, sorted by organization, name and name with attributes.
    std::vector<Node> dependees() const;
    std::vector<Node> dependeesFromRoot() const;
    std::vector<Node> actualDependees() const;
    /// What a report draws below this node on a path up to the roots: the
    /// dependees without a root's request of this very module that got the
    /// version it asked for, whose line would only repeat this node's.
    std::vector<Node> dependeesOnPath() const;

    bool operator==(const Node& other) const;

   private:
    ModulePtr module_;
    version::VersionConstraint reconciled_;
    version::Version retained_;
    ModulePtr dependsOnModule_;
    version::VersionConstraint dependsOnConstraint_;
    version::Version dependsOnRetained_;
    bool excludedDependsOn_;
    bool endorsedDependsOn_;
    std::shared_ptr<const Dependees> allDependees_;
    std::shared_ptr<const Versions> versions_;
    std::shared_ptr<const RootVersions> rootDependencies_;
  };

  /// The top nodes of `roots` (the minimized dependencies' modules when
  /// none are given), in order; a module no tree node reaches gives none.
  static std::vector<Node> apply(const core::Resolution& resolution, const std::optional<std::vector<ModulePtr>>& roots,
                                 bool withExclusions);
  static std::vector<Node> fromDependencyTree(const std::vector<ModulePtr>& modules,
                                              const std::vector<DependencyTree::Node>& forest,
                                              const RootVersions& rootVersions);
};

}  // namespace dirizada::graph
