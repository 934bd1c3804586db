#pragma once
// Java's per-char Character queries for one UTF-16 code unit, from built-in
// tables (scripts/gen-char-class-tables) so the warm path loads no library.

#include <string_view>

namespace platform {

/// Character.isDigit(char): general category "decimal digit number".
bool isDecimalDigit(char16_t unit);
/// Character.digit(char, 10): the digit's value, or -1 when it is no digit.
int decimalDigitValue(char16_t unit);
/// Character.isUpperCase(char): the Unicode Uppercase property.
bool isUpperCase(char16_t unit);
/// Character.isLowerCase(char): the Unicode Lowercase property.
bool isLowerCase(char16_t unit);
/// Character.toLowerCase(char): the simple one-to-one lower-case mapping.
char16_t toLowerCase(char16_t unit);
/// String.equalsIgnoreCase(word) for a word of lower-case ASCII letters and digits.
bool equalsIgnoreCaseWord(std::string_view text, std::u16string_view lowerWord);

}  // namespace platform
