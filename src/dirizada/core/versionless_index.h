#pragma once
// VersionlessIndex: numbers dependencies 0, 1, 2, ... in the order they are
// first met, one number for all that differ only in their version, as their
// clearVersion() copies would. The reachability graph numbers every
// dependency of the merge and every final dependency at every step: telling
// them apart by hash and fields spares making the cleared copy of each,
// which would be allocated, interned and freed again for nothing else.
//
// The index keeps the dependency each number was first given for and
// compares with it: those must outlive the index.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "dirizada/core/dependency.h"

namespace dirizada::core {

class VersionlessIndex {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  VersionlessIndex();

  std::size_t size() const { return entries_.size(); }

  /// The number of `dependency`, and whether it was given just now.
  std::pair<std::size_t, bool> add(const Dependency& dependency);
  /// The number of `dependency`, or `npos` when it has none.
  std::size_t find(const Dependency& dependency) const {
    const std::uint32_t slot = slots_[slotOf(dependency, dependency.hashButVersion())];
    return slot != kEmpty ? slot : npos;
  }
  /// The dependency the number was first given for.
  const Dependency* key(std::size_t number) const { return entries_[number].key; }

 private:
  static constexpr std::uint32_t kEmpty = UINT32_MAX;

  // The hash sits next to the key: most probes meet the very instance they
  // look for, or another hash, without reading the key's fields.
  struct Entry {
    const Dependency* key;
    std::size_t hashButVersion;
  };

  // Where the probe for a hash starts, before the mask: field hashes
  // combine into values whose low bits may repeat, and multiplying spreads
  // them over the table.
  static std::size_t home(std::size_t hashButVersion) {
    return static_cast<std::size_t>((hashButVersion * 0x9E3779B97F4A7C15ull) >> 20);
  }
  // The slot numbering `dependency`, or the empty one where it would go.
  // Read in line: the graph looks up every dependency it meets.
  std::size_t slotOf(const Dependency& dependency, std::size_t hashButVersion) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = home(hashButVersion);; ++at) {
      const std::uint32_t slot = slots_[at & mask];
      if (slot == kEmpty) return at & mask;
      const Entry& entry = entries_[slot];
      if (entry.key == &dependency ||
          (entry.hashButVersion == hashButVersion && entry.key->sameButVersion(dependency))) {
        return at & mask;
      }
    }
  }
  void grow();

  // Numbers into `entries_`, four bytes each, so that the table of tens of
  // thousands of dependencies stays small.
  std::vector<std::uint32_t> slots_;
  std::vector<Entry> entries_;
};

}  // namespace dirizada::core
