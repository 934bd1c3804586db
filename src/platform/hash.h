#pragma once
// Combining hashes of a value's parts into one, and keeping a text's hash.

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>

namespace platform {

/// Mixes `value` into `seed` so that the order of the parts matters.
inline std::size_t hashCombine(std::size_t seed, std::size_t value) {
  return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

/// The hash of `text`, kept in `slot` once computed (0 there means not yet).
/// Threads racing to fill it store the same value; a text hashing to 0 is
/// simply hashed again each time.
inline std::size_t cachedTextHash(std::atomic<std::size_t>& slot, const std::string& text) {
  std::size_t hash = slot.load(std::memory_order_relaxed);
  if (hash == 0) {
    hash = std::hash<std::string>{}(text);
    slot.store(hash, std::memory_order_relaxed);
  }
  return hash;
}

}  // namespace platform
