#pragma once
// The places in a finished resolution where a module asked for another one
// with a constraint that the version finally retained does not satisfy,
// each with a report of the path from the asking module up to the roots.

#include <string>
#include <vector>

#include "dirizada/core/module.h"
#include "dirizada/core/resolution.h"
#include "dirizada/graph/reverse_module_tree.h"
#include "dirizada/util/print.h"
#include "dirizada/version/version.h"
#include "dirizada/version/version_constraint.h"

namespace dirizada::graph {

struct Conflict {
  std::shared_ptr<const core::Module> module;
  /// The version retained for `module`.
  version::Version version0;
  version::VersionConstraint wantedVersionConstraint;
  bool wasExcluded;
  std::shared_ptr<const core::Module> dependeeModule;
  version::VersionConstraint dependeeVersionConstraint;

  /// "Conflict(org:lib, Version(2.0), <constraint>, false, org:app, <constraint>)".
  std::string toString() const;
  bool operator==(const Conflict& other) const;

  /// One edge of the reverse tree: the dependee node whose
  /// `dependsOnModule` is the conflicting module.
  class Conflicted {
   public:
    explicit Conflicted(ReverseModuleTree::Node tree) : tree_(std::move(tree)) {}
    const ReverseModuleTree::Node& tree() const { return tree_; }
    Conflict conflict() const;
    /// An empty line, "org:lib:2.0 (1.0 wanted)", then the path to the roots
    /// as a tree; coloured when coloured output is on.
    std::string repr() const;
    std::string repr(const util::Print::Colors& colors) const;
    bool operator==(const Conflicted& other) const { return tree_ == other.tree_; }

   private:
    ReverseModuleTree::Node tree_;
  };

  /// The direct dependees of every resolved module that want a version the
  /// retained one does not satisfy, module by module.
  static std::vector<Conflicted> conflicted(const core::Resolution& resolution, bool withExclusions, bool semVer);
  /// Whether `selected` satisfies `wanted`: the same text, inside a bounded
  /// interval, or equal to (with `semVer`, sharing the first two items of)
  /// the preferred version.
  static bool compatible(const version::VersionConstraint& wanted, const version::Version& selected, bool semVer);
};

}  // namespace dirizada::graph
