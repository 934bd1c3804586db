#pragma once
// Lookup in the generated Unicode tables (scripts/gen-char-class-tables):
// rows sorted by their first code point, each covering `first` to `last`.

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace platform {

/// The row covering `codePoint`, or null when none does.
template <typename Row, std::size_t N, typename CodePoint>
const Row* findCodePointRow(const Row (&table)[N], CodePoint codePoint) {
  const Row* row = std::upper_bound(std::begin(table), std::end(table), codePoint,
                                    [](CodePoint c, const Row& r) { return c < r.first; });
  if (row == std::begin(table)) return nullptr;
  --row;
  return codePoint <= row->last ? row : nullptr;
}

}  // namespace platform
