#pragma once
// A finished resolution as a forest: a node per root dependency and, below
// each node, the dependencies the resolution computed for it. Nodes compute
// their children when asked; on a clean resolution a node stands for the
// end of its dependency's relocation chain.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dirizada/core/dependency.h"
#include "dirizada/core/resolution.h"
#include "dirizada/version/version.h"
#include "dirizada/version/version_constraint.h"

namespace dirizada::graph {

class DependencyTree {
 public:
  class Node {
   public:
    Node(std::shared_ptr<const core::Dependency> initialDependency, bool excluded, bool endorsed,
         core::Resolution resolution, bool withExclusions);

    /// As the parent listed it.
    const std::shared_ptr<const core::Dependency>& initialDependency() const { return initialDependency_; }
    /// Removed by the parent's exclusions; has no children.
    bool excluded() const { return excluded_; }
    /// Taken from the parent project's global overrides.
    bool endorsed() const { return endorsed_; }
    const core::Resolution& resolution() const { return resolution_; }
    bool withExclusions() const { return withExclusions_; }

    /// The end of the relocation chain on a done resolution without
    /// conflicts or errors, else the initial dependency (computed once).
    const std::shared_ptr<const core::Dependency>& dependency() const;
    version::VersionConstraint reconciledVersionConstraint() const;
    /// The empty version for a module without one.
    version::Version retainedVersion0() const;
    /// The regular children sorted by organization, name and constraint,
    /// then the endorsed ones, then (with exclusions) the excluded ones.
    std::vector<Node> children() const;

    std::string toString() const;
    bool operator==(const Node& other) const;
    std::size_t hash() const;

   private:
    struct Lazy;
    std::shared_ptr<const core::Dependency> initialDependency_;
    bool excluded_;
    bool endorsed_;
    core::Resolution resolution_;
    bool withExclusions_;
    std::shared_ptr<Lazy> lazy_;
  };

  /// One node per root, the resolution's roots when none are given.
  static std::vector<Node> apply(const core::Resolution& resolution,
                                 const std::optional<core::Resolution::DependencyList>& roots, bool withExclusions);
};

}  // namespace dirizada::graph

template <>
struct std::hash<dirizada::graph::DependencyTree::Node> {
  std::size_t operator()(const dirizada::graph::DependencyTree::Node& node) const { return node.hash(); }
};
