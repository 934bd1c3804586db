#pragma once
// The YAML parser follows YAML 1.1, where U+0085, U+2028 and U+2029 end
// lines; under YAML 1.2 they are ordinary printable characters. So before a
// text is parsed, each of them is replaced by a private-use character that
// the text neither holds nor names in an escape, one character for one, so
// that the parser sees an ordinary character and every position stays the
// same; scalar values then get the original characters back.

#include <array>
#include <string>
#include <string_view>

namespace brod::yaml {

class LineBreakStandIns {
 public:
  /// Chooses the stand-ins for a well-formed UTF-8 text; none when the text
  /// holds none of the three characters.
  explicit LineBreakStandIns(std::string_view text);

  /// False when the text holds or names so many private-use characters that
  /// three free ones cannot be found (it takes over half a megabyte).
  bool available() const { return available_; }
  /// The text with each of the three characters replaced by its stand-in.
  std::string hide(std::string_view text) const;
  /// A value read from the hidden text, with the stand-ins turned back.
  std::string restore(std::string_view value) const;

 private:
  bool needed_ = false;
  bool available_ = true;
  std::array<std::string, 3> standIns_;  // UTF-8 of the stand-ins of U+0085, U+2028, U+2029
};

}  // namespace brod::yaml
