/*
 * Keeps the input both as given and as UTF-16 units, so indices and slices count units while
 * comparison and printing use the original text. The table of line starts is built by the first
 * position lookup, once across threads, and parses that render no position don't pay for it.
 */
#include "dirizada/core/shaded/quickfold/parser_input.h"

#include <algorithm>

#include "dirizada/core/shaded/quickfold/internal/util.h"
#include "platform/text.h"

namespace dirizada::core::shaded::quickfold {

std::shared_ptr<const IndexedParserInput> ParserInput::fromString(std::string_view text) {
  return std::make_shared<const IndexedParserInput>(text);
}

IndexedParserInput::IndexedParserInput(std::string_view data) : data_(data), units_(platform::toUtf16(data)) {}

std::string IndexedParserInput::slice(std::int32_t from, std::int32_t until) const {
  const std::int32_t start = std::max<std::int32_t>(from, 0);
  const std::int32_t end = std::min(until, length());
  if (end <= start) return {};
  return platform::fromUtf16(
      std::u16string_view(units_).substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
}

std::string IndexedParserInput::prettyIndex(std::int32_t index) const {
  std::call_once(lineStartsOnce_, [this] { lineStarts_ = internal::Util::lineNumberLookup(units_); });
  // Finds the first line start past index; the line before it holds the index. With starts 0 and
  // 3, index 2 gives "1:3" and index 4 gives "2:2". A negative index is held to the first line.
  const auto after = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), index);
  const std::int32_t line = after == lineStarts_.end()
                                ? static_cast<std::int32_t>(lineStarts_.size()) - 1
                                : std::max<std::int32_t>(static_cast<std::int32_t>(after - lineStarts_.begin()) - 1, 0);
  const std::int32_t column = index - lineStarts_[static_cast<std::size_t>(line)];
  return std::to_string(line + 1) + ":" + std::to_string(column + 1);
}

}  // namespace dirizada::core::shaded::quickfold
