/*
 * Finds the edges of a resolution whose wanted constraint the retained version fails, and turns
 * each one into a record or a printable report. conflicted() walks the top nodes of the reverse
 * tree and their direct dependees, leaves the verdict to compatible(), and wraps each failing node
 * in a Conflicted. That wrapper owns its node, so conflict() and repr() work later from the node
 * alone, without the resolution being passed in again.
 */
#include "dirizada/graph/conflict.h"

#include <algorithm>

#include "dirizada/util/colored_output.h"
#include "dirizada/util/tree.h"

namespace dirizada::graph {

using version::Version;
using version::VersionConstraint;

std::string Conflict::toString() const {
  return "Conflict(" + module->repr() + ", " + version0.toString() + ", " + wantedVersionConstraint.toString() + ", " +
         (wasExcluded ? "true" : "false") + ", " + dependeeModule->repr() + ", " +
         dependeeVersionConstraint.toString() + ")";
}

bool Conflict::operator==(const Conflict& other) const {
  // Modules are compared as shared pointers, so two records match only when they point at the same
  // Module object.
  return module == other.module && version0 == other.version0 &&
         wantedVersionConstraint == other.wantedVersionConstraint && wasExcluded == other.wasExcluded &&
         dependeeModule == other.dependeeModule && dependeeVersionConstraint == other.dependeeVersionConstraint;
}

Conflict Conflict::Conflicted::conflict() const {
  // The node is the asking side: its dependsOn values describe the module in conflict, while its
  // own module and reconciled constraint fill the dependee fields.
  return Conflict{tree_.dependsOnModule(),
                  tree_.dependsOnRetainedVersion0(),
                  tree_.dependsOnVersionConstraint(),
                  tree_.excludedDependsOn(),
                  tree_.module(),
                  tree_.reconciledVersionConstraint()};
}

bool Conflict::compatible(const VersionConstraint& wanted, const Version& selected, bool semVer) {
  if (wanted.asString() == selected.repr()) return true;
  // A constraint with a real interval is decided by that interval alone; the preferred version
  // counts only when the interval is unbounded.
  if (!(wanted.interval() == version::VersionInterval::unbounded())) return wanted.interval().contains(selected);
  const auto& preferred = wanted.preferred();
  if (!preferred) return false;
  if (!semVer) return *preferred == selected;
  const auto& a = preferred->items();
  const auto& b = selected.items();
  // Both lengths are capped at two before comparing, so items 1, 2, 3 accept 1, 2, 9 but not 1, 3.
  // A single item 1 does not match 1, 2, because the lengths 1 and 2 differ; that check also keeps
  // std::equal within b.
  const std::size_t na = std::min<std::size_t>(a.size(), 2);
  const std::size_t nb = std::min<std::size_t>(b.size(), 2);
  return na == nb && std::equal(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(na), b.begin());
}

std::vector<Conflict::Conflicted> Conflict::conflicted(const core::Resolution& resolution, bool withExclusions,
                                                       bool semVer) {
  std::vector<Conflicted> found;
  for (const ReverseModuleTree::Node& top : ReverseModuleTree::apply(resolution, std::nullopt, withExclusions)) {
    for (ReverseModuleTree::Node& dependee : top.dependees()) {
      // An edge that names no version has nothing to violate, and an excluded edge did not take
      // part in the choice, so neither is tested.
      if (dependee.dependsOnVersionConstraint().asString().empty() || dependee.excludedDependsOn()) continue;
      if (compatible(dependee.dependsOnVersionConstraint(), dependee.dependsOnRetainedVersion0(), semVer)) continue;
      // The vector returned by dependees() is a temporary owned by this loop, so its nodes can be
      // moved out.
      found.emplace_back(std::move(dependee));
    }
  }
  return found;
}

std::string Conflict::Conflicted::repr() const {
  return repr(util::coloredOutput() ? util::Print::Colors::coloured() : util::Print::Colors::plain());
}

std::string Conflict::Conflicted::repr(const util::Print::Colors& colors) const {
  // The colour follows Print::compatibleVersions rather than compatible(), so it grades an edge
  // independently of the test that selected it.
  const auto colorOf = [&](const ReverseModuleTree::Node& node) {
    return util::Print::compatibleVersions(node.dependsOnVersionConstraint(), node.dependsOnRetainedVersion0())
               ? colors.yellow
               : colors.red;
  };
  // Exclusion is checked first, so an excluded edge never shows a wanted version; an edge that got
  // exactly the text it asked for is printed without a "wants" part.
  const auto line = [&](const ReverseModuleTree::Node& node) {
    const std::string shown = node.module()->repr() + ":" + node.retainedVersion0().repr();
    if (node.excludedDependsOn()) return colors.yellow + "(excluded by)" + colors.reset + " " + shown;
    if (node.dependsOnVersionConstraint().asString() == node.dependsOnRetainedVersion0().repr()) return shown;
    return shown + " " + colorOf(node) + "wants " + node.dependsOnModule()->repr() + ":" +
           node.dependsOnVersionConstraint().asString() + colors.reset;
  };
  // The dependee is the single root of the drawn tree, and each level below it is one step closer
  // to the resolution's roots.
  const util::Tree<ReverseModuleTree::Node> tree(
      {tree_}, [](const ReverseModuleTree::Node& node) { return node.dependeesOnPath(); });
  return std::string("\n").append(tree_.dependsOnModule()->repr()) + ":" + colorOf(tree_) +
         tree_.dependsOnRetainedVersion0().repr() + colors.reset + " (" +
         tree_.dependsOnVersionConstraint().asString() + " wanted)\n" + tree.customRender(true, "", std::nullopt, line);
}

}  // namespace dirizada::graph
