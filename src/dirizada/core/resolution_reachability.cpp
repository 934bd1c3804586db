// What of the next dependencies is still brought in: the dependencies that
// stay, and those the next state holds.
//
// What nothing still brings in drops, until nothing more drops: a dependency
// only dropped ones bring in drops too, while dependencies that only bring in
// each other stay. The graph runs over the whole merge at every step, but
// between the steps of one resolution little of it changes: the merge mostly
// extends the one before, and the final dependencies once found stay. So a
// state takes the graph of the state it stepped from and follows again only
// the dependencies merged anew and those whose final dependencies were not
// found yet; the child lists stay as they were up to the first node that
// changed, and only the nodes after it are listed again.

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "dirizada/containers/pointer_index.h"
#include "dirizada/core/resolution.h"
#include "dirizada/core/resolution_views.h"

namespace dirizada::core {

const Resolution::Reachability& Resolution::reachability() const {
  return *views().reachability.get([this] {
    nextDependenciesAndConflicts();
    processedRootDependencies();
    const std::shared_ptr<const MergeResult>& next = *views().nextDependenciesAndConflicts.peek();
    const std::shared_ptr<const DependencyList>& roots = *views().processedRootDependencies.peek();
    std::shared_ptr<Reachability> before = impl_->reachabilityBefore.exchange(nullptr);
    const bool reusing = before != nullptr;
    std::shared_ptr<Reachability> graph = Reachability::of(*this, next, roots, std::move(before));
    if constexpr (kCheckReuse) {
      if (reusing) {
        const std::shared_ptr<const Reachability> fresh = Reachability::of(*this, next, roots, nullptr);
        checkReuse(graph->keptChildSources() == fresh->keptChildSources() &&
                       graph->keptInMergeOrder() == fresh->keptInMergeOrder(),
                   "reachability");
      }
    }
    return graph;
  });
}

std::shared_ptr<Resolution::Reachability> Resolution::Reachability::of(const Resolution& state,
                                                                       std::shared_ptr<const MergeResult> merge,
                                                                       std::shared_ptr<const DependencyList> roots,
                                                                       std::shared_ptr<Reachability> before) {
  auto graph = std::make_shared<Reachability>();
  graph->merge = std::move(merge);
  Before taken = graph->takeOver(std::move(before));
  const std::vector<std::uint32_t> changed = graph->numberNodes(taken);
  graph->numberMergedBlocks(taken);
  const std::vector<std::uint32_t> followedNodes = graph->nodesToFollow(changed, taken);
  std::vector<const Dependency*> followed;
  followed.reserve(followedNodes.size());
  for (const std::uint32_t node : followedNodes) followed.push_back(graph->bringer[node]);
  const std::vector<SharedFinalDependencies> found = state.sharedFinalDependenciesOfEach(followed);
  graph->rebuildChildLists(taken, changed, followedNodes, found);
  // Only a graph the lists moved from is changed.
  Reachability* sameRootsBefore = taken.extending && taken.graph->roots == roots ? taken.graph.get() : nullptr;
  graph->markRoots(std::move(roots), sameRootsBefore, taken.owned);
  graph->countKept();
  return graph;
}

Resolution::Reachability::Before Resolution::Reachability::takeOver(std::shared_ptr<Reachability> before) {
  Before taken;
  // The graph before holds for the dependencies of its merge that this
  // merge still has: the final dependencies it found are in this state's
  // cache.
  taken.sameMerge = before != nullptr && before->merge == merge;
  taken.extending = taken.sameMerge || (before != nullptr && merge->extends.lock() == before->merge);
  if (!taken.extending) return taken;
  taken.carried = before->size();
  // Nothing else holds the graph before, mostly because the state that
  // made it is gone, and nothing can take a new handle of it: its lists
  // move over instead of being copied.
  taken.owned = before.use_count() == 1;
  if (taken.owned) {
    nodes = std::move(before->nodes);
    nodeKeys = std::move(before->nodeKeys);
    bringer = std::move(before->bringer);
    childStarts = std::move(before->childStarts);
    children = std::move(before->children);
    looseStarts = std::move(before->looseStarts);
    loose = std::move(before->loose);
  } else {
    nodes = before->nodes;
    nodeKeys = before->nodeKeys;
    bringer = before->bringer;
  }
  taken.graph = std::move(before);
  return taken;
}

std::vector<std::uint32_t> Resolution::Reachability::numberNodes(const Before& taken) {
  // The node of a dependency, numbered as met, now brought in by `merged`;
  // the nodes new or brought in by another dependency are followed anew.
  DependencyList newKeys;
  std::vector<std::uint32_t> changed;
  const auto bringsIn = [&](const Dependency& dependency, const Dependency* merged) {
    const auto [node, isNew] = nodes.add(dependency);
    if (isNew) {
      newKeys.push_back(dependency.shared_from_this());
      bringer.push_back(merged);
      changed.push_back(static_cast<std::uint32_t>(node));
    } else if (bringer[node] != merged) {
      bringer[node] = merged;
      changed.push_back(static_cast<std::uint32_t>(node));
    }
  };
  if (!taken.extending) {
    for (const DependencyPtr& dependency : merge->merged) bringsIn(*dependency, dependency.get());
  } else if (!taken.sameMerge) {
    for (const Dependency* dependency : merge->fresh) bringsIn(*dependency, dependency);
  }
  // A module merged before may be in conflict now: its nodes bring in nothing.
  for (const DependencyPtr& dependency : merge->conflicts) bringsIn(*dependency, nullptr);
  if (!newKeys.empty()) nodeKeys.push_back(std::make_shared<const DependencyList>(std::move(newKeys)));
  if (taken.extending) std::sort(changed.begin(), changed.end());
  return changed;
}

void Resolution::Reachability::numberMergedBlocks(const Before& taken) {
  // The nodes of the merged dependencies, read from the dependencies only
  // for the blocks the merge before did not have.
  containers::PointerIndex blocksBefore;
  if (taken.extending) {
    for (const auto& block : taken.graph->merge->merged.blocks()) blocksBefore.add(block.get());
  }
  mergedNodes.reserve(merge->merged.blocks().size());
  for (const auto& block : merge->merged.blocks()) {
    if (const std::size_t at = blocksBefore.find(block.get()); at != containers::PointerIndex::npos) {
      mergedNodes.push_back(taken.graph->mergedNodes[at]);
      continue;
    }
    auto numbers = std::make_shared<std::vector<std::uint32_t>>();
    numbers->reserve(block->size());
    for (const DependencyPtr& dependency : *block)
      numbers->push_back(static_cast<std::uint32_t>(nodes.find(*dependency)));
    mergedNodes.push_back(std::move(numbers));
  }
}

std::vector<std::uint32_t> Resolution::Reachability::nodesToFollow(const std::vector<std::uint32_t>& changed,
                                                                   const Before& taken) const {
  // The nodes whose final dependencies are looked up again, in order: the
  // changed ones and those not settled before, when they bring in anything.
  std::vector<std::uint32_t> followed;
  if (!taken.extending) {
    for (std::uint32_t node = 0; node < size(); ++node) {
      if (bringer[node] != nullptr) followed.push_back(node);
    }
    return followed;
  }
  const std::vector<std::uint32_t>& unsettledBefore = taken.graph->unsettled;
  followed.reserve(changed.size() + unsettledBefore.size());
  std::set_union(changed.begin(), changed.end(), unsettledBefore.begin(), unsettledBefore.end(),
                 std::back_inserter(followed));
  followed.erase(std::unique(followed.begin(), followed.end()), followed.end());
  std::erase_if(followed, [&](std::uint32_t node) { return bringer[node] == nullptr; });
  return followed;
}

void Resolution::Reachability::rebuildChildLists(const Before& taken, const std::vector<std::uint32_t>& changed,
                                                 const std::vector<std::uint32_t>& followedNodes,
                                                 const std::vector<SharedFinalDependencies>& found) {
  const std::size_t count = size();
  // The child lists taken over: moved into this graph, or still the graph's before.
  const Reachability* lists = taken.owned ? this : taken.graph.get();
  // The lists taken over hold up to the first node changed, followed, or
  // with a child that has become a node since.
  std::size_t rebuiltFrom = taken.carried;
  if (!changed.empty()) rebuiltFrom = std::min<std::size_t>(rebuiltFrom, changed.front());
  if (!followedNodes.empty()) rebuiltFrom = std::min<std::size_t>(rebuiltFrom, followedNodes.front());
  if (taken.extending) {
    for (std::uint32_t at = 0; at < lists->looseStarts[rebuiltFrom]; ++at) {
      if (nodes.find(*lists->loose[at]) == VersionlessIndex::npos) continue;
      const auto owner = std::upper_bound(lists->looseStarts.begin(), lists->looseStarts.begin() + rebuiltFrom + 1, at);
      rebuiltFrom = static_cast<std::size_t>(owner - lists->looseStarts.begin()) - 1;
      break;
    }
  }
  // What the nodes rebuilt read of the lists before.
  const std::uint32_t childrenKept = taken.extending ? lists->childStarts[rebuiltFrom] : 0;
  const std::uint32_t looseKept = taken.extending ? lists->looseStarts[rebuiltFrom] : 0;
  std::vector<std::uint32_t> childStartsBefore;
  std::vector<std::uint32_t> childrenBefore;
  std::vector<std::uint32_t> looseStartsBefore;
  std::vector<const Dependency*> looseBefore;
  if (taken.extending) {
    childStartsBefore.assign(lists->childStarts.begin() + rebuiltFrom, lists->childStarts.end());
    childrenBefore.assign(lists->children.begin() + childrenKept, lists->children.end());
    looseStartsBefore.assign(lists->looseStarts.begin() + rebuiltFrom, lists->looseStarts.end());
    looseBefore.assign(lists->loose.begin() + looseKept, lists->loose.end());
  }
  if (taken.owned) {
    childStarts.resize(rebuiltFrom + 1);
    children.resize(childrenKept);
    looseStarts.resize(rebuiltFrom + 1);
    loose.resize(looseKept);
  } else if (taken.extending) {
    childStarts.assign(lists->childStarts.begin(), lists->childStarts.begin() + rebuiltFrom + 1);
    children.assign(lists->children.begin(), lists->children.begin() + childrenKept);
    looseStarts.assign(lists->looseStarts.begin(), lists->looseStarts.begin() + rebuiltFrom + 1);
    loose.assign(lists->loose.begin(), lists->loose.begin() + looseKept);
  } else {
    childStarts.push_back(0);
    looseStarts.push_back(0);
  }
  std::size_t foundChildren = 0;
  for (const SharedFinalDependencies& each : found) foundChildren += each.isRight() ? each.right()->size() : 0;
  children.reserve(children.size() + childrenBefore.size() + looseBefore.size() + foundChildren);
  loose.reserve(loose.size() + looseBefore.size() + foundChildren);
  childStarts.reserve(count + 1);
  looseStarts.reserve(count + 1);
  // Each node's children that are nodes, and the others, still to become
  // nodes.
  const auto place = [&](const Dependency& dependency) {
    const std::size_t child = nodes.find(dependency);
    if (child == VersionlessIndex::npos) {
      loose.push_back(&dependency);
    } else {
      children.push_back(static_cast<std::uint32_t>(child));
    }
  };
  auto nextFollowed = followedNodes.begin();
  for (std::size_t node = rebuiltFrom; node < count; ++node) {
    if (nextFollowed != followedNodes.end() && *nextFollowed == node) {
      const SharedFinalDependencies& followed = found[static_cast<std::size_t>(nextFollowed++ - followedNodes.begin())];
      if (!settles(followed)) unsettled.push_back(static_cast<std::uint32_t>(node));
      if (followed.isRight()) {
        for (const DependencyPtr& child : *followed.right()) place(*child);
      }
    } else if (node < taken.carried && bringer[node] != nullptr) {
      const std::size_t at = node - rebuiltFrom;
      children.insert(children.end(), childrenBefore.begin() + (childStartsBefore[at] - childrenKept),
                      childrenBefore.begin() + (childStartsBefore[at + 1] - childrenKept));
      for (std::uint32_t each = looseStartsBefore[at]; each < looseStartsBefore[at + 1]; ++each) {
        place(*looseBefore[each - looseKept]);
      }
    }
    childStarts.push_back(static_cast<std::uint32_t>(children.size()));
    looseStarts.push_back(static_cast<std::uint32_t>(loose.size()));
  }
}

void Resolution::Reachability::countKept() {
  // Each dependency counts the bringers that may still keep it; dropping
  // one lowers its children's counts. Only children and roots keep
  // theirs, so the edges of other nodes, which are rare, are taken back.
  // Children start kept, and those dropped are unmarked.
  const std::size_t count = size();
  keptChild.assign(count, 0);
  std::vector<std::uint32_t> keepers(count, 0);
  for (const std::uint32_t child : children) {
    keptChild[child] = 1;
    ++keepers[child];
  }
  for (std::uint32_t node = 0; node < count; ++node) {
    if (keptChild[node] || isRoot[node]) continue;
    for (std::uint32_t at = childStarts[node]; at < childStarts[node + 1]; ++at) --keepers[children[at]];
  }
  std::vector<std::uint32_t> toDrop;
  for (std::uint32_t node = 0; node < count; ++node) {
    if (keptChild[node] && keepers[node] == 0 && !isRoot[node]) toDrop.push_back(node);
  }
  while (!toDrop.empty()) {
    const std::uint32_t node = toDrop.back();
    toDrop.pop_back();
    keptChild[node] = 0;
    for (std::uint32_t at = childStarts[node]; at < childStarts[node + 1]; ++at) {
      const std::uint32_t child = children[at];
      if (keptChild[child] && --keepers[child] == 0 && !isRoot[child]) toDrop.push_back(child);
    }
  }
}

Resolution::DependencyHashSet Resolution::Reachability::keptChildSources() const {
  DependencyHashSet kept;
  for (std::size_t node = 0; node < size(); ++node) {
    if (keptChild[node]) kept.insert(source(node)->clearVersion());
  }
  return kept;
}

std::vector<const Dependency*> Resolution::Reachability::keptInMergeOrder() const {
  const auto& blocks = merge->merged.blocks();
  std::vector<const Dependency*> inOrder;
  inOrder.reserve(size());
  // Each dependency once: the merge repeats one only under its own node,
  // which remembers the first it kept; the others of a node are rare.
  std::vector<const Dependency*> firstOf(size(), nullptr);
  containers::PointerIndex others;
  for (std::size_t block = 0; block < blocks.size(); ++block) {
    const std::vector<DependencyPtr>& dependencies = *blocks[block];
    const std::vector<std::uint32_t>& numbers = *mergedNodes[block];
    for (std::size_t at = 0; at < dependencies.size(); ++at) {
      if (!kept(numbers[at])) continue;
      const Dependency* dependency = dependencies[at].get();
      const Dependency*& first = firstOf[numbers[at]];
      if (first == nullptr) {
        first = dependency;
      } else if (first == dependency || !others.add(dependency).second) {
        continue;
      }
      inOrder.push_back(dependency);
    }
  }
  return inOrder;
}

void Resolution::Reachability::markRoots(std::shared_ptr<const DependencyList> of, Reachability* sameRootsBefore,
                                         bool ownsBefore) {
  roots = std::move(of);
  // The nodes only grow while a graph extends the one before, so of the same
  // roots only those that were no nodes are looked up again.
  if (sameRootsBefore == nullptr) {
    isRoot.assign(size(), 0);
  } else if (ownsBefore) {
    isRoot = std::move(sameRootsBefore->isRoot);
  } else {
    isRoot = sameRootsBefore->isRoot;
  }
  isRoot.resize(size(), 0);
  const std::size_t looked = sameRootsBefore != nullptr ? sameRootsBefore->rootsNotNodes.size() : roots->size();
  for (std::size_t at = 0; at < looked; ++at) {
    const std::uint32_t root =
        sameRootsBefore != nullptr ? sameRootsBefore->rootsNotNodes[at] : static_cast<std::uint32_t>(at);
    const std::size_t number = nodes.find(*(*roots)[root]);
    if (number == VersionlessIndex::npos) {
      rootsNotNodes.push_back(root);
    } else {
      isRoot[number] = 1;
    }
  }
}

const Resolution::DependencyHashSet& Resolution::remainingDependencies() const {
  return views().remainingDependencies.get([this] {
    DependencyHashSet remaining = reachability().keptChildSources();
    for (const DependencyPtr& root : processedRootDependencies()) remaining.insert(root->clearVersion());
    return remaining;
  });
}

const std::vector<const Dependency*>& Resolution::newDependencies() const {
  return views().newDependencies.get([this] { return reachability().keptInMergeOrder(); });
}

}  // namespace dirizada::core
