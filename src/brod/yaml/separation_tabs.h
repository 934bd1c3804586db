#pragma once
// The parser follows YAML 1.1, which refuses a tab before the first
// character of a line that holds nothing but white space or a comment, as a
// tab that breaks the indentation. Under YAML 1.2 such a tab is separation
// space, and editors often leave one on an empty line. So before a text is
// parsed, those tabs become spaces, one byte for one, so that every position
// stays the same. In a block scalar such a line can be content, where a tab
// and a space differ: the reader parses the text as it stands when a block
// scalar spans one of the changed lines.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace brod::yaml {

class SeparationTabs {
 public:
  explicit SeparationTabs(std::string_view text);

  /// True when the text has a line whose leading tabs were replaced.
  bool found() const { return !lines_.empty(); }
  /// The text with those tabs replaced by spaces.
  const std::string& text() const { return text_; }
  /// True when a changed line lies from line `first` to line `last`, both
  /// 0-based and included, as the parser counts lines.
  bool within(std::size_t first, std::size_t last) const;

 private:
  std::string text_;
  std::vector<std::size_t> lines_;  // the changed lines, ascending
};

}  // namespace brod::yaml
