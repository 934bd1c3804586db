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
// found yet.

#include <cstdint>

#include "dirizada/core/resolution.h"
#include "dirizada/core/resolution_views.h"
#include "dirizada/util/pointer_index.h"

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
    auto graph = std::make_shared<Reachability>();
    graph->merge = next;
    // Whether a node's merged dependency is not the one it had in the graph
    // taken over.
    std::vector<std::uint8_t> changed;
    if (extending && taken.use_count() == 1) {
      // Nothing else holds the graph before, mostly because the state that
      // made it is gone, and nothing can take a new handle of it: its
      // numbering moves over instead of being copied. Every graph is made
      // non-const by make_shared and only shared as const.
      Reachability& owned = const_cast<Reachability&>(*before);
      graph->nodes = std::move(owned.nodes);
      graph->nodeKeys = std::move(owned.nodeKeys);
      graph->bringer = std::move(owned.bringer);
      graph->settled = std::move(owned.settled);
    } else if (extending) {
      graph->nodes = before->nodes;
      graph->nodeKeys = before->nodeKeys;
      graph->bringer = before->bringer;
      graph->settled = before->settled;
    }
    changed.assign(graph->size(), 0);
    // The node of a dependency, numbered as met, now brought in by `merged`.
    DependencyList newKeys;
    const auto bringsIn = [&](const Dependency& dependency, const Dependency* merged) {
      const auto [node, isNew] = graph->nodes.add(dependency);
      if (isNew) {
        newKeys.push_back(dependency.shared_from_this());
        graph->bringer.push_back(nullptr);
        graph->settled.push_back(0);
        changed.push_back(1);
      }
      if (graph->bringer[node] != merged) {
        graph->bringer[node] = merged;
        changed[node] = 1;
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
    util::PointerIndex blocksBefore;
    if (extending) {
      for (const auto& block : before->merge->merged.blocks()) blocksBefore.add(block.get());
    }
    graph->mergedNodes.reserve(next->merged.blocks().size());
    for (const auto& block : next->merged.blocks()) {
      if (const std::size_t at = blocksBefore.find(block.get()); at != util::PointerIndex::npos) {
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

    // The nodes whose final dependencies are looked up again.
    std::vector<const Dependency*> followed;
    std::vector<std::uint32_t> followedNodes;
    for (std::uint32_t node = 0; node < count; ++node) {
      const Dependency* bringer = graph->bringer[node];
      if (bringer == nullptr) {
        graph->settled[node] = 1;
      } else if (!extending || changed[node] || !graph->settled[node]) {
        followed.push_back(bringer);
        followedNodes.push_back(node);
      }
    }
    const std::vector<SharedFinalDependencies> found = sharedFinalDependenciesOfEach(followed);

    // Each node's children that are nodes, and the others, still to become nodes.
    std::size_t foundChildren = 0;
    for (const SharedFinalDependencies& children : found)
      foundChildren += children.isRight() ? children.right()->size() : 0;
    const std::size_t carriedLoose = extending ? before->loose.size() : 0;
    graph->children.reserve((extending ? before->children.size() : 0) + carriedLoose + foundChildren);
    graph->loose.reserve(carriedLoose + foundChildren);
    graph->childStarts.reserve(count + 1);
    graph->childStarts.push_back(0);
    graph->looseStarts.reserve(count + 1);
    graph->looseStarts.push_back(0);
    const auto place = [&](const Dependency& dependency) {
      const std::size_t child = graph->nodes.find(dependency);
      if (child == VersionlessIndex::npos) {
        graph->loose.push_back(&dependency);
      } else {
        graph->children.push_back(static_cast<std::uint32_t>(child));
      }
    };
    std::size_t nextFollowed = 0;
    for (std::uint32_t node = 0; node < count; ++node) {
      if (nextFollowed < followedNodes.size() && followedNodes[nextFollowed] == node) {
        const SharedFinalDependencies& children = found[nextFollowed++];
        graph->settled[node] = settles(children);
        if (children.isRight()) {
          for (const DependencyPtr& child : *children.right()) place(*child);
        }
      } else if (node < carried && graph->bringer[node] != nullptr) {
        graph->children.insert(graph->children.end(), before->children.begin() + before->childStarts[node],
                               before->children.begin() + before->childStarts[node + 1]);
        for (std::uint32_t at = before->looseStarts[node]; at < before->looseStarts[node + 1]; ++at) {
          place(*before->loose[at]);
        }
      }
      graph->childStarts.push_back(static_cast<std::uint32_t>(graph->children.size()));
      graph->looseStarts.push_back(static_cast<std::uint32_t>(graph->loose.size()));
    }

    graph->isRoot.assign(count, 0);
    for (const DependencyPtr& root : processedRootDependencies()) {
      const std::size_t number = graph->nodes.find(*root);
      if (number != VersionlessIndex::npos) graph->isRoot[number] = 1;
    }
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
    util::PointerIndex others;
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
