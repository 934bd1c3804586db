#pragma once
// Java string semantics over UTF-8 std::string. Texts are kept as UTF-8;
// lengths, orders and hashes are those of the UTF-16 form Java sees.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// UTF-8 to UTF-16. Input is assumed valid (decode first when it is not).
std::u16string toUtf16(std::string_view utf8);
/// Decodes the code point at `pos` and moves `pos` past it; an ill-formed
/// sequence yields none and is skipped as one maximal subpart.
std::optional<char32_t> decodeCodePoint(std::string_view utf8, std::size_t& pos);
/// UTF-16 to UTF-8; an unpaired surrogate becomes '?', as Java's encoder writes it.
std::string fromUtf16(std::u16string_view utf16);
/// Appends one code point as UTF-8.
void appendUtf8(std::string& out, char32_t codePoint);

/// The UTF-16 form of one code point: one unit, or a surrogate pair above U+FFFF.
struct Utf16Units {
  char16_t units[2];
  std::size_t count;
};
inline Utf16Units utf16UnitsOf(char32_t codePoint) {
  if (codePoint < 0x10000) return {{static_cast<char16_t>(codePoint), 0}, 1};
  return {{static_cast<char16_t>(0xD7C0 + (codePoint >> 10)), static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF))}, 2};
}

/// String.length(): the count of UTF-16 code units.
std::size_t utf16Length(std::string_view utf8);
/// String.compareTo(): lexicographic by UTF-16 code unit.
int compareUtf16(std::string_view a, std::string_view b);
/// String.hashCode().
std::int32_t javaHashCode(std::string_view utf8);

/// String.trim(): drops leading and trailing characters up to U+0020.
std::string_view trim(std::string_view text);
/// String.split with a literal one-character separator: trailing empty pieces
/// are dropped, and a text without the separator is one piece.
std::vector<std::string> split(std::string_view text, char separator);
/// The lines of a text as BufferedReader.readLine gives them: ended by "\n",
/// "\r\n" or "\r"; a last line without an end counts, no empty line follows
/// a final line end.
std::vector<std::string> readLines(std::string_view text);

/// The text when it is well-formed UTF-8, none otherwise.
std::optional<std::string> decodeUtf8Strict(std::string_view bytes);
/// Well-formed UTF-8, each maximal ill-formed subsequence replaced by U+FFFD.
std::string decodeUtf8Replacing(std::string_view bytes);

/// The bytes as a message may quote them: '"' and '\' escaped with a
/// backslash, line ends and tabs as "\n", "\r", "\t", other control and
/// invisible format characters as "\u001B", and bytes that are not UTF-8 as
/// "\xFF", so that quoted file contents can neither steer the terminal nor
/// hide what they are.
std::string escapeForMessage(std::string_view bytes);
/// As escapeForMessage, line by line for a quoted diagnostic: the line ends
/// stay, and a caret line (blanks, then "^" and perhaps "~") under a quoted
/// line moves with what the escapes add before its column.
std::string escapeLinesForMessage(std::string_view text);

/// Whether `text` equals the lower-case ASCII `word` with only 'A' to 'Z'
/// folded; callers whose words no other character folds onto use it as
/// equalsIgnoreCase.
bool equalsIgnoringAsciiCase(std::string_view text, std::string_view word);
/// Character.isSpaceChar: general categories Zs, Zl and Zp (a tab is none).
bool isSpaceSeparator(char32_t codePoint);
/// Whether a regular expression's "." stops at the character: "\n", "\r",
/// U+0085, U+2028 and U+2029.
bool isLineTerminator(char32_t codePoint);
/// Whether the UTF-8 text holds a character of isLineTerminator.
bool holdsLineTerminator(std::string_view text);
/// The UTF-8 text without its leading space separators.
std::string_view stripLeadingSpaceSeparators(std::string_view text);
/// The text with 'A' to 'Z' lower-cased and every other byte kept.
std::string toLowerAscii(std::string_view text);

/// Integer.parseInt(text): an optional "+" or "-", then decimal digits of any
/// script; none when malformed or outside the 32-bit range.
std::optional<std::int32_t> parseInt(std::string_view text);
/// Integer.decode / Long.decode within [min, max]: an optional sign, then
/// "0x", "0X" or "#" and hexadecimal digits, "0" and octal digits, or decimal
/// digits (ASCII); none when malformed or out of range.
std::optional<std::int64_t> decodeInteger(std::string_view text, std::int64_t min, std::int64_t max);
/// Long.toHexString of a non-negative value: lower-case hexadecimal digits
/// without leading zeros ("0" for zero).
std::string toHexString(std::uint64_t value);

}  // namespace platform
