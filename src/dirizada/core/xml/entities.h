#pragma once
// Repository documents (POMs, metadata listings, Ivy descriptors) often use
// HTML's Latin-1 named references such as "&nbsp;", which XML does not know.
// Every XML parse first rewrites them into numeric references, which any XML
// parser accepts, and drops a leading byte order mark.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace dirizada::core::xml {

/// The 90 HTML Latin-1 references whose names are letters only.
struct Entities {
  /// The numeric replacement ("&#160;") of a known reference ("&nbsp;");
  /// any other text comes back unchanged.
  static std::string_view mapFast(std::string_view reference);
};

/// The first "&letters;" at or after `start`: the index of the "&" and the
/// index just after the ";".
std::optional<std::pair<std::size_t, std::size_t>> entityIdx(std::string_view text, std::size_t start);

/// The text with known references made numeric and a leading U+FEFF removed;
/// none when nothing had to change, so callers keep their own text.
std::optional<std::string> substituteEntities(std::string_view text);

}  // namespace dirizada::core::xml
