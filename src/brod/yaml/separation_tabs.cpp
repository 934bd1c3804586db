/*
 * Copies a text, turns the leading tabs of its blank and comment-only lines into spaces, and
 * records the numbers of the changed lines for later range queries.
 */
#include "brod/yaml/separation_tabs.h"

#include <algorithm>

namespace brod::yaml {

SeparationTabs::SeparationTabs(std::string_view text) : text_(text) {
  std::size_t line = 0;
  for (std::size_t start = 0; start < text_.size(); ++line) {
    // Lines end at "\n", "\r\n" or a lone "\r", as the parser counts them.
    std::size_t end = text_.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text_.size();
    // Line breaks are not blanks, so the search stops at the line's end; min covers a last line of
    // blanks, where it finds nothing.
    const std::size_t blank = std::min(text_.find_first_not_of(" \t", start), end);
    const bool separationOnly = blank == end || text_[blank] == '#';
    if (separationOnly && std::find(text_.begin() + start, text_.begin() + blank, '\t') != text_.begin() + blank) {
      std::replace(text_.begin() + start, text_.begin() + blank, '\t', ' ');
      lines_.push_back(line);
    }
    if (end == text_.size()) break;
    start = end + (text_.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
}

bool SeparationTabs::within(std::size_t first, std::size_t last) const {
  const auto next = std::lower_bound(lines_.begin(), lines_.end(), first);
  return next != lines_.end() && *next <= last;
}

}  // namespace brod::yaml
