#pragma once
// The key of a resolution's project and error caches and the unit of every
// fetch: a module and the version constraint it was asked for under.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dirizada/core/module.h"
#include "dirizada/version/version_constraint.h"
#include "platform/hash.h"

namespace dirizada::core {

/// Modules are interned, so the pair compares its module by identity.
using ModuleVersion = std::pair<std::shared_ptr<const Module>, version::VersionConstraint>;

/// The hash of the key (module, version), the one `ModuleVersionHash` gives.
inline std::size_t moduleVersionHash(const Module& module, const version::VersionConstraint& version) {
  return platform::hashCombine(module.hash(), version.hash());
}

/// A key's two parts held elsewhere, and its hash: the caches look a key up
/// from these without copying both handles into a pair, and a key looked up
/// in several tables is hashed once. A dependency keeps the hash of its key,
/// so looking its key up reads neither part's state.
struct ModuleVersionRef {
  ModuleVersionRef(const std::shared_ptr<const Module>& module, const version::VersionConstraint& version,
                   std::size_t hash)
      : module(module), version(version), hash(hash) {}
  static ModuleVersionRef of(const ModuleVersion& key) {
    return {key.first, key.second, moduleVersionHash(*key.first, key.second)};
  }

  const std::shared_ptr<const Module>& module;
  const version::VersionConstraint& version;
  std::size_t hash;
};

struct ModuleVersionHash {
  std::size_t operator()(const ModuleVersion& key) const { return moduleVersionHash(*key.first, key.second); }
  std::size_t operator()(const ModuleVersionRef& key) const { return key.hash; }
};

/// Keys made from one dependency share their constraint: those compare
/// without reading the constraints' texts.
struct ModuleVersionEqual {
  bool operator()(const ModuleVersion& a, const ModuleVersion& b) const {
    return a.first == b.first && (a.second.sameInstance(b.second) || a.second == b.second);
  }
  bool operator()(const ModuleVersion& a, const ModuleVersionRef& b) const {
    return a.first == b.module && (a.second.sameInstance(b.version) || a.second == b.version);
  }
};

/// "(org:name,<constraint>)".
inline std::string moduleVersionText(const ModuleVersion& key) {
  return std::string("(").append(key.first->toString()).append(",").append(key.second.toString()).append(")");
}

/// Keys in the order they were first added, each once. The fix point
/// collects the keys a state misses at every step, most of them new: an
/// open-addressing table of their numbers spares an allocation per key.
class OrderedKeys {
 public:
  OrderedKeys() = default;
  /// Room for `expected` keys before the table grows.
  explicit OrderedKeys(std::size_t expected) : slots_(std::bit_ceil(expected * 2 + 16), kNone) {
    keys_.reserve(expected);
    hashes_.reserve(expected);
  }

  bool contains(const ModuleVersion& key) const { return contains(ModuleVersionRef::of(key)); }
  bool contains(const ModuleVersionRef& key) const { return slots_[slotOf(key)] != kNone; }
  void add(const ModuleVersion& key) { add(ModuleVersionRef::of(key)); }
  void add(const ModuleVersionRef& key) {
    if ((keys_.size() + 1) * 2 > slots_.size()) grow();
    std::uint32_t& slot = slots_[slotOf(key)];
    if (slot != kNone) return;
    keys_.emplace_back(key.module, key.version);
    hashes_.push_back(key.hash);
    slot = static_cast<std::uint32_t>(keys_.size());
  }
  /// The hash of each key, in the order of the keys.
  const std::vector<std::size_t>& hashes() const { return hashes_; }
  std::vector<ModuleVersion> take() && { return std::move(keys_); }

 private:
  // A slot holds the number of its key plus one.
  static constexpr std::uint32_t kNone = 0;

  // The slot holding `key`, or the empty one where it would go.
  std::size_t slotOf(const ModuleVersionRef& key) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = key.hash & mask;; at = (at + 1) & mask) {
      const std::uint32_t slot = slots_[at];
      if (slot == kNone || (hashes_[slot - 1] == key.hash && ModuleVersionEqual{}(keys_[slot - 1], key))) return at;
    }
  }
  void grow() {
    slots_.assign(slots_.size() * 2, kNone);
    for (std::size_t index = 0; index < keys_.size(); ++index) {
      const ModuleVersion& key = keys_[index];
      slots_[slotOf({key.first, key.second, hashes_[index]})] = static_cast<std::uint32_t>(index + 1);
    }
  }

  std::vector<ModuleVersion> keys_;
  std::vector<std::size_t> hashes_;
  std::vector<std::uint32_t> slots_ = std::vector<std::uint32_t>(16, kNone);
};

}  // namespace dirizada::core
