#pragma once
// JSON string escaping into a CharBuilder.

#include <string_view>

#include "tressel/core/char_builder.h"

namespace tressel::core {

/// Appends the JSON string form of the UTF-8 `text`: the quote, backslash and
/// the control characters below U+0020 escaped (\u escapes in lower-case hex),
/// every UTF-16 unit from U+0080 up escaped as well when `escapeUnicode`, and
/// the whole enclosed in double quotes when `wrapQuotes`. Without
/// `escapeUnicode` the bytes from 0x80 up are copied as they are; with it an
/// ill-formed UTF-8 sequence is written as the escape of U+FFFD.
CharBuilder& escapeChar(CharBuilder& buffer, std::string_view text, bool escapeUnicode, bool wrapQuotes);

}  // namespace tressel::core
