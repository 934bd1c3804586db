#pragma once
// The key of a resolution's project and error caches and the unit of every
// fetch: a module and the version constraint it was asked for under.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "dirizada/core/module.h"
#include "dirizada/version/version_constraint.h"
#include "platform/hash.h"

namespace dirizada::core {

/// Modules are interned, so the pair compares its module by identity.
using ModuleVersion = std::pair<std::shared_ptr<const Module>, version::VersionConstraint>;

/// A key's two parts held elsewhere: the caches look a dependency's key up
/// from these without copying both handles into a pair.
struct ModuleVersionRef {
  const std::shared_ptr<const Module>& module;
  const version::VersionConstraint& version;
};

struct ModuleVersionHash {
  std::size_t operator()(const ModuleVersion& key) const { return (*this)(ModuleVersionRef{key.first, key.second}); }
  std::size_t operator()(const ModuleVersionRef& key) const {
    return platform::hashCombine(key.module->hash(), key.version.hash());
  }
};

struct ModuleVersionEqual {
  bool operator()(const ModuleVersion& a, const ModuleVersion& b) const { return a == b; }
  bool operator()(const ModuleVersion& a, const ModuleVersionRef& b) const {
    return a.first == b.module && a.second == b.version;
  }
};

/// "(org:name,<constraint>)".
inline std::string moduleVersionText(const ModuleVersion& key) {
  return std::string("(").append(key.first->toString()).append(",").append(key.second.toString()).append(")");
}

/// Keys in the order they were first added, each once.
class OrderedKeys {
 public:
  bool contains(const ModuleVersion& key) const { return index_.contains(key); }
  void add(const ModuleVersion& key) {
    if (index_.insert(key).second) keys_.push_back(key);
  }
  std::vector<ModuleVersion> take() && { return std::move(keys_); }

 private:
  std::vector<ModuleVersion> keys_;
  std::unordered_set<ModuleVersion, ModuleVersionHash> index_;
};

}  // namespace dirizada::core
