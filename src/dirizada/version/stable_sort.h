#pragma once
// The version and constraint orders are not strict weak orders in a few
// corner cases, which makes std::sort (and, formally, std::stable_sort)
// undefined. A plain merge sort asks only "is b before a?" and stays safe and
// stable for any comparison.

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace dirizada::version {

/// Sorts ascending by `compare(a, b)` (negative, zero or positive); elements
/// that compare as zero keep their relative order.
template <typename T, typename Compare>
void stableMergeSort(std::vector<T>& items, Compare compare) {
  const std::size_t size = items.size();
  if (size < 2) return;
  std::vector<T> buffer(items);
  std::vector<T>* from = &items;
  std::vector<T>* to = &buffer;
  for (std::size_t width = 1; width < size; width *= 2) {
    for (std::size_t left = 0; left < size; left += 2 * width) {
      const std::size_t middle = std::min(left + width, size), right = std::min(left + 2 * width, size);
      std::size_t i = left, j = middle, out = left;
      while (i < middle && j < right) {
        // Take from the right run only when strictly before, which keeps ties stable.
        (*to)[out++] = compare((*from)[j], (*from)[i]) < 0 ? (*from)[j++] : (*from)[i++];
      }
      while (i < middle) (*to)[out++] = (*from)[i++];
      while (j < right) (*to)[out++] = (*from)[j++];
    }
    std::swap(from, to);
  }
  if (from != &items) items = std::move(*from);
}

}  // namespace dirizada::version
