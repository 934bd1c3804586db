#pragma once
// PointerIndex: numbers distinct addresses 0, 1, 2, ... in the order they
// are first met. The resolution's views group and mark thousands of interned
// values at every step of the fix point; an open-addressing table of
// addresses does that without an allocation per entry.

#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace dirizada::containers {

class PointerIndex {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  /// Room for `expected` addresses before the table grows.
  explicit PointerIndex(std::size_t expected = 0) {
    slots_.assign(std::bit_ceil(expected * 2 + 16), kEmpty);
    keys_.reserve(expected);
  }

  std::size_t size() const { return keys_.size(); }

  /// The number of `key`, and whether it was given just now. `key` is
  /// never null.
  std::pair<std::size_t, bool> add(const void* key) {
    if ((keys_.size() + 1) * 2 > slots_.size()) grow();
    std::uint32_t& slot = slots_[slotOf(key)];
    if (slot != kEmpty) return {slot, false};
    assert(keys_.size() < kEmpty);
    slot = static_cast<std::uint32_t>(keys_.size());
    keys_.push_back(key);
    return {slot, true};
  }

  /// The number of `key`, or `npos` when it has none.
  std::size_t find(const void* key) const {
    const std::uint32_t slot = slots_[slotOf(key)];
    return slot != kEmpty ? slot : npos;
  }
  bool contains(const void* key) const { return find(key) != npos; }
  /// The addresses by number.
  const std::vector<const void*>& keys() const { return keys_; }

  /// Empty when the index is as every operation leaves it, else what is
  /// wrong: the table is a power of two at most half full, it holds each
  /// number once, and each address, none null, is found under its number.
  /// For tests.
  std::string invariantViolation() const {
    if (!std::has_single_bit(slots_.size())) return "a table whose size is no power of two";
    if (keys_.size() * 2 > slots_.size()) return "a table more than half full";
    std::size_t used = 0;
    for (const std::uint32_t slot : slots_) {
      if (slot == kEmpty) continue;
      if (slot >= keys_.size()) return "a slot holding no number given";
      ++used;
    }
    if (used != keys_.size()) return "a table that does not hold each number once";
    for (std::size_t number = 0; number < keys_.size(); ++number) {
      if (keys_[number] == nullptr) return "a null address";
      if (find(keys_[number]) != number) return "an address not found under its number";
    }
    return "";
  }

 private:
  // The slots hold numbers into `keys_`, the addresses in the order met: a
  // slot of four bytes keeps the table small enough to stay in the cache
  // when it numbers tens of thousands of addresses.
  static constexpr std::uint32_t kEmpty = UINT32_MAX;

  // The slot holding `key`, or the empty one where it would go.
  std::size_t slotOf(const void* key) const {
    assert(key != nullptr);
    const std::size_t mask = slots_.size() - 1;
    // Allocations are aligned, so the low bits carry little; multiplying
    // spreads the rest over the table.
    std::size_t at = static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(key) * 0x9E3779B97F4A7C15ull) >> 20);
    while (true) {
      const std::uint32_t slot = slots_[at & mask];
      if (slot == kEmpty || keys_[slot] == key) return at & mask;
      ++at;
    }
  }

  void grow() {
    slots_.assign(slots_.size() * 2, kEmpty);
    for (std::size_t number = 0; number < keys_.size(); ++number) {
      slots_[slotOf(keys_[number])] = static_cast<std::uint32_t>(number);
    }
  }

  std::vector<std::uint32_t> slots_;
  std::vector<const void*> keys_;
};

}  // namespace dirizada::containers
