/*
 * Finds, for each declared configuration, all it reaches by walking up its parents, itself
 * included. Each key gets a walk of its own from closureOf, and no walk reuses another's result,
 * so the input is only read and the order of keys does not matter.
 */
#include "dirizada/core/orders.h"

#include <algorithm>

namespace dirizada::core {
namespace {

using ConfigurationMap = std::map<Configuration, std::vector<Configuration>>;

// Breadth-first in passes over sets: what was visited is dropped from the
// frontier before anything else, which is what ends the walk on a cycle.
std::set<Configuration> closureOf(const Configuration& start, const ConfigurationMap& configurations) {
  std::set<Configuration> visited;
  std::set<Configuration> frontier{start};
  while (!frontier.empty()) {
    // If a extends b and b extends a, the frontier goes {a}, {b}, {a}. The last is dropped here,
    // and the jump back to the loop test finds it empty.
    if (std::any_of(frontier.begin(), frontier.end(), [&](const auto& c) { return visited.count(c) != 0; })) {
      std::erase_if(frontier, [&](const auto& c) { return visited.count(c) != 0; });
      continue;
    }
    // Undeclared parents count as reached but lead nowhere. Taking them out first means at() below
    // finds a key for everything left.
    if (std::any_of(frontier.begin(), frontier.end(), [&](const auto& c) { return configurations.count(c) == 0; })) {
      for (auto it = frontier.begin(); it != frontier.end();) {
        if (configurations.count(*it) == 0) {
          visited.insert(*it);
          it = frontier.erase(it);
        } else {
          ++it;
        }
      }
      continue;
    }
    std::set<Configuration> parents;
    for (const Configuration& c : frontier) {
      const std::vector<Configuration>& direct = configurations.at(c);
      parents.insert(direct.begin(), direct.end());
    }
    visited.insert(frontier.begin(), frontier.end());
    frontier = std::move(parents);
  }
  return visited;
}

}  // namespace

std::map<Configuration, std::set<Configuration>> Orders::allConfigurations0(const ConfigurationMap& configurations) {
  std::map<Configuration, std::set<Configuration>> closures;
  for (const auto& [configuration, parents] : configurations) {
    closures.emplace(configuration, closureOf(configuration, configurations));
  }
  return closures;
}

}  // namespace dirizada::core
