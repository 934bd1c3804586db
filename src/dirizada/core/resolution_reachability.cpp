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
    const std::shared_ptr<const MergeResult>& next = *views().nextDependenciesAndConflicts.peek();
    const std::shared_ptr<const Reachability> taken = impl_->reachabilityBefore.exchange(nullptr);
    const Reachability* before = taken.get();
    // The graph before holds for the dependencies of its merge that this
    // merge still has: the final dependencies it found are in this state's
    // cache.
    const bool sameMerge = before != nullptr && before->merge == next;
    const bool extending = sameMerge || (before != nullptr && next->extends.lock() == before->merge);
    const std::size_t carried = extending ? before->size() : 0;
    // Nothing else holds the graph before, mostly because the state that
    // made it is gone, and nothing can take a new handle of it: its lists
    // move over instead of being copied. Every graph is made non-const by
    // make_shared and only shared as const.
    const bool owned = extending && taken.use_count() == 1;
    auto graph = std::make_shared<Reachability>();
    graph->merge = next;
    if (owned) {
      Reachability& old = const_cast<Reachability&>(*before);
      graph->nodes = std::move(old.nodes);
      graph->nodeKeys = std::move(old.nodeKeys);
      graph->bringer = std::move(old.bringer);
      graph->childStarts = std::move(old.childStarts);
      graph->children = std::move(old.children);
      graph->looseStarts = std::move(old.looseStarts);
      graph->loose = std::move(old.loose);
    } else if (extending) {
      graph->nodes = before->nodes;
      graph->nodeKeys = before->nodeKeys;
      graph->bringer = before->bringer;
    }
    // The child lists taken over, moved or still the graph's before.
    const Reachability* lists = owned ? graph.get() : before;
    // The node of a dependency, numbered as met, now brought in by `merged`;
    // the nodes new or brought in by another dependency are followed anew.
    DependencyList newKeys;
    std::vector<std::uint32_t> changed;
    const auto bringsIn = [&](const Dependency& dependency, const Dependency* merged) {
      const auto [node, isNew] = graph->nodes.add(dependency);
      if (isNew) {
        newKeys.push_back(dependency.shared_from_this());
        graph->bringer.push_back(merged);
        changed.push_back(static_cast<std::uint32_t>(node));
      } else if (graph->bringer[node] != merged) {
        graph->bringer[node] = merged;
        changed.push_back(static_cast<std::uint32_t>(node));
      }
    };
    if (!extending) {
      for (const DependencyPtr& dependency : next->merged) bringsIn(*dependency, dependency.get());
    } else if (!sameMerge) {
      for (const Dependency* dependency : next->fresh) bringsIn(*dependency, dependency);
    }
    // A module merged before may be in conflict now: its nodes bring in nothing.
    for (const DependencyPtr& dependency : next->conflicts) bringsIn(*dependency, nullptr);
    if (!newKeys.empty()) graph->nodeKeys.push_back(std::make_shared<const DependencyList>(std::move(newKeys)));
    const std::size_t count = graph->size();
    // The nodes of the merged dependencies, read from the dependencies only
    // for the blocks the merge before did not have.
    containers::PointerIndex blocksBefore;
    if (extending) {
      for (const auto& block : before->merge->merged.blocks()) blocksBefore.add(block.get());
    }
    graph->mergedNodes.reserve(next->merged.blocks().size());
    for (const auto& block : next->merged.blocks()) {
      if (const std::size_t at = blocksBefore.find(block.get()); at != containers::PointerIndex::npos) {
        graph->mergedNodes.push_back(before->mergedNodes[at]);
        continue;
      }
      auto nodes = std::make_shared<std::vector<std::uint32_t>>();
      nodes->reserve(block->size());
      for (const DependencyPtr& dependency : *block) {
        nodes->push_back(static_cast<std::uint32_t>(graph->nodes.find(*dependency)));
      }
      graph->mergedNodes.push_back(std::move(nodes));
    }

    // The nodes whose final dependencies are looked up again, in order: the
    // changed ones and those not settled before, when they bring in anything.
    std::vector<std::uint32_t> followedNodes;
    if (extending) {
      std::sort(changed.begin(), changed.end());
      followedNodes.reserve(changed.size() + before->unsettled.size());
      std::set_union(changed.begin(), changed.end(), before->unsettled.begin(), before->unsettled.end(),
                     std::back_inserter(followedNodes));
      followedNodes.erase(std::unique(followedNodes.begin(), followedNodes.end()), followedNodes.end());
      std::erase_if(followedNodes, [&](std::uint32_t node) { return graph->bringer[node] == nullptr; });
    } else {
      for (std::uint32_t node = 0; node < count; ++node) {
        if (graph->bringer[node] != nullptr) followedNodes.push_back(node);
      }
    }
    std::vector<const Dependency*> followed;
    followed.reserve(followedNodes.size());
    for (const std::uint32_t node : followedNodes) followed.push_back(graph->bringer[node]);
    const std::vector<SharedFinalDependencies> found = sharedFinalDependenciesOfEach(followed);

    // Each node's children that are nodes, and the others, still to become
    // nodes. The lists taken over hold up to the first node changed,
    // followed, or with a child that has become a node since.
    std::size_t rebuiltFrom = carried;
    if (!changed.empty()) rebuiltFrom = std::min<std::size_t>(rebuiltFrom, changed.front());
    if (!followedNodes.empty()) rebuiltFrom = std::min<std::size_t>(rebuiltFrom, followedNodes.front());
    if (extending) {
      for (std::uint32_t at = 0; at < lists->looseStarts[rebuiltFrom]; ++at) {
        if (graph->nodes.find(*lists->loose[at]) == VersionlessIndex::npos) continue;
        const auto owner =
            std::upper_bound(lists->looseStarts.begin(), lists->looseStarts.begin() + rebuiltFrom + 1, at);
        rebuiltFrom = static_cast<std::size_t>(owner - lists->looseStarts.begin()) - 1;
        break;
      }
    }
    // What the nodes rebuilt read of the lists before.
    const std::uint32_t childrenKept = extending ? lists->childStarts[rebuiltFrom] : 0;
    const std::uint32_t looseKept = extending ? lists->looseStarts[rebuiltFrom] : 0;
    std::vector<std::uint32_t> childStartsBefore;
    std::vector<std::uint32_t> childrenBefore;
    std::vector<std::uint32_t> looseStartsBefore;
    std::vector<const Dependency*> looseBefore;
    if (extending) {
      childStartsBefore.assign(lists->childStarts.begin() + rebuiltFrom, lists->childStarts.end());
      childrenBefore.assign(lists->children.begin() + childrenKept, lists->children.end());
      looseStartsBefore.assign(lists->looseStarts.begin() + rebuiltFrom, lists->looseStarts.end());
      looseBefore.assign(lists->loose.begin() + looseKept, lists->loose.end());
    }
    if (owned) {
      graph->childStarts.resize(rebuiltFrom + 1);
      graph->children.resize(childrenKept);
      graph->looseStarts.resize(rebuiltFrom + 1);
      graph->loose.resize(looseKept);
    } else if (extending) {
      graph->childStarts.assign(before->childStarts.begin(), before->childStarts.begin() + rebuiltFrom + 1);
      graph->children.assign(before->children.begin(), before->children.begin() + childrenKept);
      graph->looseStarts.assign(before->looseStarts.begin(), before->looseStarts.begin() + rebuiltFrom + 1);
      graph->loose.assign(before->loose.begin(), before->loose.begin() + looseKept);
    } else {
      graph->childStarts.push_back(0);
      graph->looseStarts.push_back(0);
    }
    std::size_t foundChildren = 0;
    for (const SharedFinalDependencies& children : found)
      foundChildren += children.isRight() ? children.right()->size() : 0;
    graph->children.reserve(graph->children.size() + childrenBefore.size() + looseBefore.size() + foundChildren);
    graph->loose.reserve(graph->loose.size() + looseBefore.size() + foundChildren);
    graph->childStarts.reserve(count + 1);
    graph->looseStarts.reserve(count + 1);
    const auto place = [&](const Dependency& dependency) {
      const std::size_t child = graph->nodes.find(dependency);
      if (child == VersionlessIndex::npos) {
        graph->loose.push_back(&dependency);
      } else {
        graph->children.push_back(static_cast<std::uint32_t>(child));
      }
    };
    auto nextFollowed = followedNodes.begin();
    for (std::size_t node = rebuiltFrom; node < count; ++node) {
      if (nextFollowed != followedNodes.end() && *nextFollowed == node) {
        const SharedFinalDependencies& children =
            found[static_cast<std::size_t>(nextFollowed++ - followedNodes.begin())];
        if (!settles(children)) graph->unsettled.push_back(static_cast<std::uint32_t>(node));
        if (children.isRight()) {
          for (const DependencyPtr& child : *children.right()) place(*child);
        }
      } else if (node < carried && graph->bringer[node] != nullptr) {
        const std::size_t at = node - rebuiltFrom;
        graph->children.insert(graph->children.end(), childrenBefore.begin() + (childStartsBefore[at] - childrenKept),
                               childrenBefore.begin() + (childStartsBefore[at + 1] - childrenKept));
        for (std::uint32_t loose = looseStartsBefore[at]; loose < looseStartsBefore[at + 1]; ++loose) {
          place(*looseBefore[loose - looseKept]);
        }
      }
      graph->childStarts.push_back(static_cast<std::uint32_t>(graph->children.size()));
      graph->looseStarts.push_back(static_cast<std::uint32_t>(graph->loose.size()));
    }
    processedRootDependencies();
    const std::shared_ptr<const DependencyList>& roots = *views().processedRootDependencies.peek();
    // Only a graph the lists moved from is changed.
    auto* sameRootsBefore = extending && before->roots == roots ? const_cast<Reachability*>(before) : nullptr;
    graph->markRoots(roots, sameRootsBefore, owned);
    // Each dependency counts the bringers that may still keep it; dropping
    // one lowers its children's counts. Only children and roots keep
    // theirs, so the edges of other nodes, which are rare, are taken back.
    // Children start kept, and those dropped are unmarked.
    std::vector<std::uint8_t>& kept = graph->keptChild;
    kept.assign(count, 0);
    std::vector<std::uint32_t> keepers(count, 0);
    for (const std::uint32_t child : graph->children) {
      kept[child] = 1;
      ++keepers[child];
    }
    for (std::uint32_t node = 0; node < count; ++node) {
      if (kept[node] || graph->isRoot[node]) continue;
      for (std::uint32_t at = graph->childStarts[node]; at < graph->childStarts[node + 1]; ++at) {
        --keepers[graph->children[at]];
      }
    }
    std::vector<std::uint32_t> toDrop;
    for (std::uint32_t node = 0; node < count; ++node) {
      if (kept[node] && keepers[node] == 0 && !graph->isRoot[node]) toDrop.push_back(node);
    }
    while (!toDrop.empty()) {
      const std::uint32_t node = toDrop.back();
      toDrop.pop_back();
      kept[node] = 0;
      for (std::uint32_t at = graph->childStarts[node]; at < graph->childStarts[node + 1]; ++at) {
        const std::uint32_t child = graph->children[at];
        if (kept[child] && --keepers[child] == 0 && !graph->isRoot[child]) toDrop.push_back(child);
      }
    }
    return std::shared_ptr<const Reachability>(std::move(graph));
  });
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
    DependencyHashSet remaining;
    for (const DependencyPtr& root : processedRootDependencies()) remaining.insert(root->clearVersion());
    const Reachability& graph = reachability();
    for (std::size_t node = 0; node < graph.size(); ++node) {
      if (graph.keptChild[node]) remaining.insert(graph.source(node)->clearVersion());
    }
    return remaining;
  });
}

const std::vector<const Dependency*>& Resolution::newDependencies() const {
  return views().newDependencies.get([this] {
    const Reachability& graph = reachability();
    const auto& blocks = nextDependenciesAndConflicts().merged.blocks();
    std::vector<const Dependency*> kept;
    kept.reserve(graph.size());
    // Each dependency once: the merge repeats one only under its own node,
    // which remembers the first it kept; the others of a node are rare.
    std::vector<const Dependency*> firstOf(graph.size(), nullptr);
    containers::PointerIndex others;
    for (std::size_t block = 0; block < blocks.size(); ++block) {
      const std::vector<DependencyPtr>& dependencies = *blocks[block];
      const std::vector<std::uint32_t>& nodes = *graph.mergedNodes[block];
      for (std::size_t at = 0; at < dependencies.size(); ++at) {
        if (!graph.kept(nodes[at])) continue;
        const Dependency* dependency = dependencies[at].get();
        const Dependency*& first = firstOf[nodes[at]];
        if (first == nullptr) {
          first = dependency;
        } else if (first == dependency || !others.add(dependency).second) {
          continue;
        }
        kept.push_back(dependency);
      }
    }
    return kept;
  });
}

}  // namespace dirizada::core
