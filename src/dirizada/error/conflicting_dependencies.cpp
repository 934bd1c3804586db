// The "Conflicting dependencies" report: each conflicting module with the
// versions wanted of it and, as a reverse tree, the modules that want them.

#include <algorithm>
#include <set>

#include "dirizada/error/resolution_error.h"
#include "dirizada/graph/reverse_module_tree.h"
#include "dirizada/util/colored_output.h"
#include "dirizada/util/tree.h"

namespace dirizada::error {

using graph::ReverseModuleTree;
using version::VersionConstraint;

namespace {

using Node = ReverseModuleTree::Node;
using Render = ResolutionError::ConflictingDependencies::RenderModuleVersion;

// Plain versions first, then intervals, each by their key version.
std::string wantedVersions(const Node& top) {
  // Dependees that agree on a constraint add it once, so two modules wanting 1.0 do not give "1.0
  // or 1.0" in the heading.
  std::vector<VersionConstraint> wanted;
  for (const Node& dependee : top.dependees()) {
    const VersionConstraint& constraint = dependee.dependsOnVersionConstraint();
    if (std::find(wanted.begin(), wanted.end(), constraint) == wanted.end()) wanted.push_back(constraint);
  }
  // A constraint with a preferred version counts as plain and goes ahead of one without, whatever
  // their key versions; the key decides only within each group. With 1.5, [1.0,2.0) and 1.2
  // wanted, the heading reads "1.2 or 1.5 or [1.0,2.0)".
  std::stable_sort(wanted.begin(), wanted.end(), [](const VersionConstraint& a, const VersionConstraint& b) {
    const bool aPlain = a.preferred().has_value();
    const bool bPlain = b.preferred().has_value();
    if (aPlain != bPlain) return aPlain;
    return a.compareKey().compare(b.compareKey()) < 0;
  });
  std::string text;
  for (const VersionConstraint& constraint : wanted) text += (text.empty() ? "" : " or ") + constraint.asString();
  return text;
}

// Gives the text of one tree node, testing the cases from most to least special: an excluded
// dependency, a wish for the conflicting module itself, a wish that was met exactly, and a
// differing wish for some other module on the path. Yellow marks a wish compatible with the
// retained version, red one that is not.
std::string nodeLine(const Node& node, const core::Module& conflicting, const Render& render,
                     const util::Print::Colors& colors) {
  const std::string retained = node.retainedVersion0().repr();
  const std::string endorsed = node.endorsedDependsOn() ? " (endorsed dependency)" : "";
  if (node.excludedDependsOn()) {
    return colors.yellow + "(excluded by)" + colors.reset + " " + render(*node.module(), retained);
  }
  const bool compatible =
      util::Print::compatibleVersions(node.dependsOnVersionConstraint(), node.dependsOnRetainedVersion0());
  // The block's heading already names the conflicting module, so a line that wants it gives just
  // the version, as in "org:name:1.0 wants 2.0".
  if (*node.dependsOnModule() == conflicting) {
    // A node that is its own dependency target and has no retained version has nothing to print as
    // its version, so its reconciled constraint is shown instead. Such a line is yellow even when
    // the versions are incompatible.
    const bool requestedItself = retained.empty() && node.module() == node.dependsOnModule();
    const std::string shown = requestedItself ? node.reconciledVersionConstraint().asString() : retained;
    return render(*node.module(), shown) + " " + (requestedItself || compatible ? colors.yellow : colors.red) +
           "wants " + node.dependsOnVersionConstraint().asString() + endorsed + colors.reset;
  }
  // If 1.3 was wanted and 1.3 retained, the step explains nothing about the conflict, so the line
  // stops at the module and its version, without a "wants" part.
  if (node.dependsOnVersionConstraint().asString() == node.dependsOnRetainedVersion0().repr()) {
    return render(*node.module(), retained);
  }
  return render(*node.module(), retained) + " " + (compatible ? colors.yellow : colors.red) + "wants " +
         render(*node.dependsOnModule(), node.dependsOnVersionConstraint().asString()) + endorsed + colors.reset;
}

}  // namespace

ResolutionError::ConflictingDependencies::RenderModuleVersion
ResolutionError::ConflictingDependencies::defaultRender() {
  return [](const core::Module& module, const std::string& version) { return module.repr() + ":" + version; };
}

// Collects the modules behind the conflicts, makes each the root of a reverse tree and prints one
// block per root: a heading with the wanted versions, then the tree of dependees.
std::string ResolutionError::conflictingDependenciesErrorMessage(
    const core::Resolution& resolution, const ConflictingDependencies::RenderModuleVersion& render,
    const util::Print::Colors& colors) {
  std::vector<std::shared_ptr<const core::Module>> modules;
  resolution.conflicts().forEach([&](const std::shared_ptr<const core::Dependency>& dependency) {
    // Several conflicting dependencies can point at one module, which must become a single root.
    if (std::find(modules.begin(), modules.end(), dependency->module()) == modules.end()) {
      modules.push_back(dependency->module());
    }
  });
  // The order of the blocks follows the modules, not the order in which the conflicts happen to be
  // visited.
  std::sort(modules.begin(), modules.end(), [](const auto& a, const auto& b) { return a->listedBefore(*b); });
  std::string message = "Conflicting dependencies:\n";
  bool first = true;
  for (const Node& top : ReverseModuleTree::apply(resolution, modules, false)) {
    const core::Module& conflicting = *top.module();
    // The tree starts at the dependees because the heading stands for the root. Endorsed dependees
    // are dropped from the second level down only; one that directly wants the conflicting module
    // stays, since its version is also counted in the heading, and nodeLine marks it.
    const util::Tree<Node> tree(top.dependees(), [](const Node& node) {
      std::vector<Node> children = node.dependeesOnPath();
      std::erase_if(children, [](const Node& child) { return child.endorsedDependsOn(); });
      return children;
    });
    const std::string lines = tree.customRender(
        false, "  ", std::string(), [&](const Node& node) { return nodeLine(node, conflicting, render, colors); });
    // The previous block already ends its last line, so this newline leaves an empty line between
    // blocks.
    if (!first) message += "\n";
    first = false;
    message += render(conflicting, wantedVersions(top)) + " wanted by\n\n" + lines + "\n";
  }
  return message;
}

// The colour setting is read when the message is built, so an error made through the constructor
// below keeps that choice in its text.
std::string ResolutionError::conflictingDependenciesErrorMessage(
    const core::Resolution& resolution, const ConflictingDependencies::RenderModuleVersion& render) {
  return conflictingDependenciesErrorMessage(
      resolution, render, util::coloredOutput() ? util::Print::Colors::coloured() : util::Print::Colors::plain());
}

// The resolution is copied into the base, not moved, because the same call also reads it to build
// the message and the order in which arguments are evaluated is not fixed.
ResolutionError::ConflictingDependencies::ConflictingDependencies(core::Resolution resolution,
                                                                  core::Resolution::Conflicts dependencies,
                                                                  const RenderModuleVersion& render)
    : Simple("dirizada.error.ResolutionError$ConflictingDependencies", resolution,
             conflictingDependenciesErrorMessage(resolution, render)),
      dependencies_(std::move(dependencies)) {}

}  // namespace dirizada::error
