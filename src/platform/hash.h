#pragma once
// Combining hashes of a value's parts into one.

#include <cstddef>

namespace platform {

/// Mixes `value` into `seed` so that the order of the parts matters.
inline std::size_t hashCombine(std::size_t seed, std::size_t value) {
  return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

}  // namespace platform
