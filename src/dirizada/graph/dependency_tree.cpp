/*
 * Presents a resolution as a forest whose nodes work out their children on demand. apply() makes
 * the root nodes; children() then queries the resolution again for each node and hands the same
 * resolution and exclusion setting down to the new ones. Before that, dependency() settles which
 * dependency a node really stands for, following relocations only when the resolution is done and
 * free of conflicts and errors. The constraint, retained version and children are all looked up
 * through that settled dependency, whereas equality and hashing use the initial one.
 */
#include "dirizada/graph/dependency_tree.h"

#include <algorithm>
#include <mutex>
#include <unordered_set>

#include "dirizada/core/project.h"
#include "platform/failure.h"
#include "platform/hash.h"
#include "platform/once.h"
#include "platform/text.h"

namespace dirizada::graph {

using core::Dependency;
using DependencyPtr = std::shared_ptr<const Dependency>;

// Held through a shared pointer so that copies of a node share one result: once any copy has
// followed the relocations, the others reuse it. Equality ignores it, since its content derives
// from the initial dependency and the resolution.
struct DependencyTree::Node::Lazy {
  platform::OnceFlag once;
  DependencyPtr dependency;
};

namespace {

// Followed until a project is not relocated. Metadata whose relocations lead
// back to a dependency already passed would go round for ever; the chain
// stops at the repeat.
DependencyPtr relocation(const core::Resolution& resolution, DependencyPtr current) {
  std::unordered_set<DependencyPtr, core::DependencySet::PointerHash> passed;
  while (passed.insert(current).second) {
    // Each hop needs a reconciled constraint and a cached project. A missing one throws, which is
    // why dependency() calls this only for a resolution that finished without conflicts or errors.
    const auto reconciled = resolution.reconciledVersions().find(current->module());
    if (reconciled == resolution.reconciledVersions().end()) {
      throw platform::Failure(platform::kRuntimeException,
                              "Cannot find " + current->module()->repr() + " in reconciled versions");
    }
    // The project cache is keyed by module and constraint, so the lookup has to use the reconciled
    // constraint rather than the one that was asked for.
    const DependencyPtr atReconciled = current->withVersionConstraint(reconciled->second);
    const core::CachedProject* cached =
        resolution.projectCache0().find({atReconciled->module(), atReconciled->versionConstraint()});
    if (cached == nullptr) {
      throw platform::Failure(platform::kRuntimeException, "Cannot find " + atReconciled->module()->repr() + ":" +
                                                               atReconciled->versionConstraint().asString() +
                                                               " in project cache");
    }
    const core::Project& project = *cached->project;
    DependencyPtr candidate;
    // Two forms of relocation are recognised. A project marked as relocated must have exactly one
    // dependency, which is the target; otherwise, an attribute-based selector picks a variant, and
    // that variant may name a target. A selector that matches no variant leaves the candidate null
    // and ends the chain.
    if (project.relocated() && project.dependencies0().size() == 1) {
      candidate = project.dependencies0().front().second;
    } else if (const auto* selector = current->variantSelector().attributesBased();
               selector != nullptr && !project.variants().empty()) {
      const auto variant = project.variantFor(*selector);
      if (variant.isRight()) candidate = project.isRelocatedVariant(variant.right());
    }
    // The end of the chain is returned with its own constraint, not the reconciled one; callers
    // that need the latter apply reconciledVersionConstraint() themselves.
    if (!candidate) return current;
    // A target without a selector inherits the current one, so the next hop and the children are
    // still chosen for the variant first asked for. A target with its own selector keeps it.
    current = candidate->variantSelector().isEmpty() ? candidate->withVariantSelector(atReconciled->variantSelector())
                                                     : candidate;
  }
  return current;
}

// By organization, then name (as texts), then constraint; stable.
void sortDependencies(std::vector<DependencyPtr>& dependencies) {
  std::stable_sort(dependencies.begin(), dependencies.end(), [](const DependencyPtr& a, const DependencyPtr& b) {
    // A nonzero comparison settles the order at once; zero falls through to the next key. So org a
    // with name z comes before org b with name a, and the constraint matters only within one
    // module.
    if (const int order =
            platform::compareUtf16(a->module()->organization().value(), b->module()->organization().value()))
      return order < 0;
    if (const int order = platform::compareUtf16(a->module()->name().value(), b->module()->name().value()))
      return order < 0;
    return a->versionConstraint().compare(b->versionConstraint()) < 0;
  });
}

std::vector<DependencyPtr> dependenciesOf(const core::Resolution& resolution, const DependencyPtr& dependency,
                                          bool reconciled) {
  const core::FinalDependencies found = resolution.dependenciesOf0(dependency, false, reconciled, false);
  // A failed lookup gives an empty list instead of an error, so a tree over an incomplete
  // resolution can still be walked.
  std::vector<DependencyPtr> dependencies = found.isRight() ? found.right() : std::vector<DependencyPtr>{};
  sortDependencies(dependencies);
  return dependencies;
}

}  // namespace

DependencyTree::Node::Node(DependencyPtr initialDependency, bool excluded, bool endorsed, core::Resolution resolution,
                           bool withExclusions)
    : initialDependency_(std::move(initialDependency)),
      excluded_(excluded),
      endorsed_(endorsed),
      resolution_(std::move(resolution)),
      withExclusions_(withExclusions),
      lazy_(std::make_shared<Lazy>()) {}

const DependencyPtr& DependencyTree::Node::dependency() const {
  platform::callOnce(lazy_->once, [this] {
    // All three conditions are needed: an unfinished or failed resolution may lack the projects
    // that relocation() insists on, and there the initial dependency is used unchanged.
    const bool clean = resolution_.isDone() && resolution_.conflicts().empty() && resolution_.errors0().empty();
    lazy_->dependency = clean ? relocation(resolution_, initialDependency_) : initialDependency_;
  });
  return lazy_->dependency;
}

version::VersionConstraint DependencyTree::Node::reconciledVersionConstraint() const {
  const auto& reconciled = resolution_.reconciledVersions();
  const auto found = reconciled.find(dependency()->module());
  // A module the resolution has not reconciled falls back to the constraint its dependency
  // carries.
  return found != reconciled.end() ? found->second : dependency()->versionConstraint();
}

version::Version DependencyTree::Node::retainedVersion0() const {
  // Trees explain unfinished and failed resolutions too (the conflict
  // report), where modules not fetched yet or never fetched have no
  // project; on a finished one both views agree.
  const auto& retained = resolution_.retainedVersionsLoose();
  const auto found = retained.find(dependency()->module());
  return found != retained.end() ? found->second : version::Version("");
}

std::vector<DependencyTree::Node> DependencyTree::Node::children() const {
  if (excluded_) return {};
  // Children are requested at the constraint the resolution settled on, so a node that asked for
  // 1.0 but was reconciled to 2.0 lists the dependencies of 2.0.
  const DependencyPtr reconciled = dependency()->withVersionConstraint(reconciledVersionConstraint());
  std::vector<Node> children;
  const std::vector<DependencyPtr> regular = dependenciesOf(resolution_, reconciled, true);
  for (const DependencyPtr& child : regular) children.emplace_back(child, false, false, resolution_, withExclusions_);

  if (const core::CachedProject* cached =
          resolution_.projectCache0().find({dependency()->module(), dependency()->versionConstraint()})) {
    for (const auto& [key, values] : cached->project->overrides().global().flatten()) {
      // Overrides can name modules that the resolution's dependency set does not contain; those
      // are left out of the tree.
      if (!resolution_.dependencySet().containsModule(key.fakeModule())) continue;
      children.emplace_back(values.fakeDependency(key)->withTransitive(false), false, true, resolution_,
                            withExclusions_);
    }
  }

  if (withExclusions_) {
    std::unordered_set<core::ModuleVersion, core::ModuleVersionHash> kept;
    for (const DependencyPtr& child : regular) kept.insert({child->module(), child->versionConstraint()});
    // Excluded children are found as a difference: the dependencies are listed again with no
    // exclusions, and entries whose module and constraint are not both in the kept set are added
    // as excluded. If the regular list is a:1 and b:2 and the second one is a:1, b:2 and c:3, only
    // c:3 is added.
    const DependencyPtr unexcluded = reconciled->withMinimizedExclusions(core::MinimizedExclusions::zero());
    for (const DependencyPtr& child : dependenciesOf(resolution_, unexcluded, false)) {
      if (!kept.contains({child->module(), child->versionConstraint()})) {
        children.emplace_back(child, true, false, resolution_, withExclusions_);
      }
    }
  }
  return children;
}

std::string DependencyTree::Node::toString() const {
  return "Node(" + initialDependency_->toString() + "," + (excluded_ ? "true" : "false") + "," +
         (endorsed_ ? "true" : "false") + ",Resolution(...)," + (withExclusions_ ? "true" : "false") + ")";
}

bool DependencyTree::Node::operator==(const Node& other) const {
  // The initial dependency is compared by pointer, so equal nodes share one Dependency object; the
  // flags go first because they are cheapest to compare.
  return excluded_ == other.excluded_ && endorsed_ == other.endorsed_ && withExclusions_ == other.withExclusions_ &&
         initialDependency_ == other.initialDependency_ && resolution_ == other.resolution_;
}

std::size_t DependencyTree::Node::hash() const {
  std::size_t hash = initialDependency_->hash();
  // Not the resolution: its hash is its identity, and equal states must hash alike.
  return platform::hashCombine(hash, (excluded_ ? 1 : 0) | (endorsed_ ? 2 : 0) | (withExclusions_ ? 4 : 0));
}

std::vector<DependencyTree::Node> DependencyTree::apply(const core::Resolution& resolution,
                                                        const std::optional<core::Resolution::DependencyList>& roots,
                                                        bool withExclusions) {
  std::vector<Node> nodes;
  // Only an absent list selects the resolution's own roots; a list that is given but empty yields
  // no nodes.
  for (const DependencyPtr& root : roots.value_or(resolution.rootDependencies())) {
    nodes.emplace_back(root, false, false, resolution, withExclusions);
  }
  return nodes;
}

}  // namespace dirizada::graph
