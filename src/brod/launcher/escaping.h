#pragma once
// Quoted literals: one text per line of a launcher cache file. A literal is
// the text between double quotes with control characters, quotes and
// backslashes escaped, and optionally every unit from 0x7F up as \uXXXX, which
// keeps the files pure ASCII.

#include <string>
#include <string_view>

namespace brod::launcher {

struct Escaping {
  /// The quoted literal of a text. Escaping works on UTF-16 code units, so a
  /// character outside the basic plane gives two \u escapes.
  static std::string literalize(std::string_view text, bool escapeUnicode);
  /// The text of a quoted literal; fails with an IllegalArgumentException for
  /// a text that is not one. A decoded unpaired surrogate comes back as '?'.
  static std::string unliteralize(std::string_view literal);
  /// Appends one UTF-16 code unit in its escaped form.
  static void escapeChar(char16_t unit, std::u16string& out, bool escapeUnicode);
};

}  // namespace brod::launcher
