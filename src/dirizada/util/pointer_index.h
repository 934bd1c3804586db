#pragma once
// PointerIndex: numbers distinct addresses 0, 1, 2, ... in the order they
// are first met. The resolution's views group and mark thousands of interned
// values at every step of the fix point; an open-addressing table of
// addresses does that without an allocation per entry.

#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace dirizada::util {

class PointerIndex {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  /// Room for `expected` addresses before the table grows.
  explicit PointerIndex(std::size_t expected = 0) { reset(std::bit_ceil(expected * 2 + 16)); }

  std::size_t size() const { return size_; }

  /// The number of `key`, and whether it was given just now. `key` is
  /// never null: null marks an empty slot.
  std::pair<std::size_t, bool> add(const void* key) {
    if ((size_ + 1) * 2 > slots_.size()) grow();
    Slot& slot = slots_[slotOf(key)];
    if (slot.key == key) return {slot.index, false};
    slot = Slot{key, size_};
    return {size_++, true};
  }

  /// The number of `key`, or `npos` when it has none.
  std::size_t find(const void* key) const {
    const Slot& slot = slots_[slotOf(key)];
    return slot.key == key ? slot.index : npos;
  }
  bool contains(const void* key) const { return find(key) != npos; }

 private:
  struct Slot {
    const void* key = nullptr;
    std::size_t index = 0;
  };

  // The slot holding `key`, or the empty one where it would go.
  std::size_t slotOf(const void* key) const {
    assert(key != nullptr);
    const std::size_t mask = slots_.size() - 1;
    // Allocations are aligned, so the low bits carry little; multiplying
    // spreads the rest over the table.
    std::size_t at = static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(key) * 0x9E3779B97F4A7C15ull) >> 20);
    while (true) {
      const Slot& slot = slots_[at & mask];
      if (slot.key == key || slot.key == nullptr) return at & mask;
      ++at;
    }
  }

  void reset(std::size_t capacity) {
    slots_.assign(capacity, Slot{});
    size_ = 0;
  }

  void grow() {
    std::vector<Slot> old = std::move(slots_);
    const std::size_t count = size_;
    reset(old.size() * 2);
    for (const Slot& slot : old) {
      if (slot.key != nullptr) slots_[slotOf(slot.key)] = slot;
    }
    size_ = count;
  }

  std::vector<Slot> slots_;
  std::size_t size_ = 0;
};

}  // namespace dirizada::util
