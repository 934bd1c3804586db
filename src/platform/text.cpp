/*
 * Converts, compares, hashes, splits, escapes and parses UTF-8 text with the results Java gives
 * for UTF-16 strings. At the base, one decoder judges a single sequence; a visitor built on it
 * feeds code units to conversion, length and hashing, while the decoding and escaping functions
 * advance by the length it reports. Runs of ASCII take shortcuts of four or eight bytes, which
 * must agree with the slower path behind them. The functions share no mutable state and need no
 * order of calls.
 */
#include "platform/text.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "platform/char_class.h"

namespace platform {
namespace {

// Length of the maximal well-formed prefix of a UTF-8 sequence starting at
// `bytes[0]`, and the code point when it is complete (Unicode's "maximal
// subpart" rule, which Java's decoder follows).
struct Utf8Step {
  // At least 1 even for an ill-formed sequence, so a loop that advances by it comes to an end.
  std::size_t length;
  bool valid;
  char32_t codePoint;
};

// The input must not be empty, since the first byte is read unchecked.
Utf8Step decodeOne(std::string_view bytes) {
  const auto b0 = static_cast<unsigned char>(bytes[0]);
  if (b0 < 0x80) return {1, true, b0};
  std::size_t need;
  char32_t cp;
  // The bounds for the next byte. Only the second byte is ever narrowed: 0xE0 and 0xF0 raise the
  // lower bound to shut out overlong forms, 0xED lowers the upper one to shut out surrogates, and
  // 0xF4 lowers it to stay within U+10FFFF.
  unsigned char lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1, cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2, cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3, cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    // A stray continuation byte, or a lead byte that no well-formed sequence has (0xC0, 0xC1, 0xF5
    // and up).
    return {1, false, 0};
  }
  std::size_t i = 1;
  for (; i <= need; ++i) {
    if (i >= bytes.size()) return {i, false, 0};
    const auto b = static_cast<unsigned char>(bytes[i]);
    // The offending byte is not counted, as it may start a character of its own: E2 82 41 gives
    // length 2, and the next step reads 41 as "A".
    if (b < lo || b > hi) return {i, false, 0};
    lo = 0x80, hi = 0xBF;
    cp = (cp << 6) | (b & 0x3F);
  }
  return {i, true, cp};
}

// Where the run of ASCII bytes from `i` ends, looked at eight bytes at a time.
std::size_t asciiRunEnd(std::string_view bytes, std::size_t i) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  for (std::uint64_t word; i + sizeof word <= bytes.size(); i += sizeof word) {
    std::memcpy(&word, bytes.data() + i, sizeof word);
    // The word holds a byte of 0x80 or more somewhere; the byte loop below finds which one.
    if (word & kHighBits) break;
  }
  while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80) ++i;
  return i;
}

// Calls `visit` for each code unit in order. An ill-formed subpart is visited as the single unit
// U+FFFD, so conversion, length and hash agree on malformed input too.
template <typename Visit>
void forEachUtf16Unit(std::string_view utf8, Visit visit) {
  for (std::size_t i = 0; i < utf8.size();) {
    // An ASCII byte, most of nearly every text, is its own unit.
    if (static_cast<unsigned char>(utf8[i]) < 0x80) {
      visit(static_cast<char16_t>(utf8[i++]));
      continue;
    }
    Utf8Step step = decodeOne(utf8.substr(i));
    const Utf16Units form = utf16UnitsOf(step.valid ? step.codePoint : 0xFFFD);
    for (std::size_t k = 0; k < form.count; ++k) visit(form.units[k]);
    i += step.length;
  }
}

// Controls, and the invisible characters that reorder or break what a
// terminal shows around them.
bool isHiddenInMessages(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029 || (cp >= 0x202A && cp <= 0x202E) ||
         (cp >= 0x2066 && cp <= 0x2069);
}

void appendHex(std::string& out, std::uint32_t value, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // Writes the highest digit first and pads with zeros: 0x1B with 4 digits is shifted by 12, 8, 4
  // and 0, giving "001B". Bits above the requested digits are dropped.
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
}

// A line of blanks and then a caret, perhaps with "~" after it, under a
// quoted line.
bool isCaretLine(std::string_view line) {
  // Only spaces may come before the caret and nothing but "^" and "~" after it, so "  ^~~" matches
  // while "  ^ here" does not.
  const std::size_t caret = line.find_first_not_of(' ');
  return caret != std::string_view::npos && line[caret] == '^' &&
         line.find_first_not_of("^~", caret) == std::string_view::npos;
}

// The width of well-formed UTF-8 text in characters.
std::size_t characterCount(std::string_view utf8) {
  std::size_t count = 0;
  // Continuation bytes have the form 10xxxxxx; every other byte starts a character.
  for (char byte : utf8) count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
  return count;
}

// The first `count` characters of a line (or the whole of a shorter one).
std::string_view firstCharacters(std::string_view line, std::size_t count) {
  std::size_t pos = 0;
  // The decoded value is ignored; the call is made for moving `pos`, which it does past ill-formed
  // bytes as well.
  for (std::size_t i = 0; i < count && pos < line.size(); ++i) decodeCodePoint(line, pos);
  return line.substr(0, pos);
}

}  // namespace

std::optional<char32_t> decodeCodePoint(std::string_view utf8, std::size_t& pos) {
  // `pos` must be below the size of the text, as the decoder needs at least one byte.
  const Utf8Step step = decodeOne(utf8.substr(pos));
  pos += step.length;
  if (!step.valid) return std::nullopt;
  return step.codePoint;
}

void appendUtf8(std::string& out, char32_t cp) {
  // The thresholds are the largest values that fit 7, 11 and 16 payload bits, plus one. U+20AC
  // takes the three-byte form: 0xE0 | 2, 0x80 | 0x02, 0x80 | 0x2C, which is E2 82 AC. The value
  // itself is not checked, so a surrogate must be handled before the call.
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::u16string toUtf16(std::string_view utf8) {
  std::u16string out;
  // Enough for any input: a sequence of one to three bytes becomes one unit, and one of four bytes
  // becomes two.
  out.reserve(utf8.size());
  forEachUtf16Unit(utf8, [&](char16_t unit) { out += unit; });
  return out;
}

std::string fromUtf16(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char32_t unit = utf16[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra increment then steps
      // over the low surrogate, which would otherwise be written again as "?".
      appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      // Reached by a low surrogate without a high one before it, and by a high one at the end of
      // the text or before anything but a low one.
      out += '?';
    } else {
      appendUtf8(out, unit);
    }
  }
  return out;
}

std::size_t utf16Length(std::string_view utf8) {
  // ASCII is one unit a byte, checked a word at a time; decoding goes on
  // from the first word that is not, at a character's start.
  std::size_t ascii = 0;
  for (std::uint64_t word; ascii + sizeof word <= utf8.size(); ascii += sizeof word) {
    std::memcpy(&word, utf8.data() + ascii, sizeof word);
    if (word & 0x8080808080808080u) break;
  }
  std::size_t length = ascii;
  forEachUtf16Unit(utf8.substr(ascii), [&](char16_t) { ++length; });
  return length;
}

namespace {

// The first index where the two differ, or `common`. Names that are sorted
// (URLs, paths, coordinates) share long prefixes, so whole words are
// compared first.
std::size_t firstDifference(std::string_view a, std::string_view b, std::size_t common) {
  std::size_t at = 0;
  for (std::uint64_t x, y; at + sizeof x <= common; at += sizeof x) {
    std::memcpy(&x, a.data() + at, sizeof x);
    std::memcpy(&y, b.data() + at, sizeof y);
    // `at` stays at the start of the differing word, so the result does not depend on the
    // machine's byte order; the byte loop finds the exact place.
    if (x != y) break;
  }
  while (at < common && a[at] == b[at]) ++at;
  return at;
}

}  // namespace

// The result is the difference of the first unequal code units or, when one text is a prefix of
// the other, of the lengths. The cheap paths answer only where bytes and code units are sure to
// give the same number.
int compareUtf16(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  const std::size_t at = firstDifference(a, b, common);
  const auto isAscii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
  if (at != common) {
    // Two ASCII bytes are whole characters, each the same number of code
    // units into its text, since the bytes before them are the same.
    if (isAscii(a[at]) && isAscii(b[at])) return static_cast<int>(a[at]) - static_cast<int>(b[at]);
  } else if (a.size() == b.size()) {
    return 0;
  } else if (std::all_of(a.begin(), a.end(), isAscii) && std::all_of(b.begin(), b.end(), isAscii)) {
    return static_cast<int>(a.size()) - static_cast<int>(b.size());
  }
  // The order of UTF-8 bytes is not that of UTF-16 units: U+E000 (EE 80 80) comes before U+10000
  // (F0 90 80 80) by bytes, but after it by units, as the latter starts with D800.
  const std::u16string ua = toUtf16(a), ub = toUtf16(b);
  for (std::size_t i = 0; i < std::min(ua.size(), ub.size()); ++i) {
    if (ua[i] != ub[i]) return static_cast<int>(ua[i]) - static_cast<int>(ub[i]);
  }
  return static_cast<int>(ua.size()) - static_cast<int>(ub.size());
}

std::int32_t javaHashCode(std::string_view utf8) {
  // Hash tables of names hash every name they see: ASCII goes four units
  // at a time, as h * 31^4 + a * 31^3 + b * 31^2 + c * 31 + d.
  std::uint32_t hash = 0;
  std::size_t i = 0;
  for (std::uint32_t word; i + sizeof word <= utf8.size(); i += sizeof word) {
    std::memcpy(&word, utf8.data() + i, sizeof word);
    // Everything before `i` is ASCII, so the loop over units below resumes at the start of a
    // character.
    if (word & 0x80808080u) break;
    const auto unit = [&](std::size_t k) {
      return static_cast<std::uint32_t>(static_cast<unsigned char>(utf8[i + k]));
    };
    // Unsigned arithmetic wraps modulo 2^32 as Java's int does, where signed overflow would be
    // undefined. "abcd" gives 97 * 29791 + 98 * 961 + 99 * 31 + 100 = 2987074.
    hash = hash * 923521u + unit(0) * 29791u + unit(1) * 961u + unit(2) * 31u + unit(3);
  }
  forEachUtf16Unit(utf8.substr(i), [&](char16_t unit) { hash = 31 * hash + unit; });
  return static_cast<std::int32_t>(hash);
}

std::string_view trim(std::string_view text) {
  // Working on bytes is enough: those of a multi-byte character are 0x80 or more, and compared as
  // unsigned they are never taken for blanks.
  std::size_t begin = 0, end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 0x20) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 0x20) --end;
  return text.substr(begin, end - begin);
}

std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(separator, start)) != std::string_view::npos; start = at + 1) {
    pieces.emplace_back(text.substr(start, at - start));
  }
  // No separator was found, so the text is the one piece even when it is empty. An empty text thus
  // gives one empty piece, while "," alone gives none, both of its pieces being dropped below.
  if (pieces.empty()) return {std::string(text)};
  pieces.emplace_back(text.substr(start));
  while (!pieces.empty() && pieces.back().empty()) pieces.pop_back();
  return pieces;
}

std::vector<std::string> readLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    // A "\r\n" pair is stepped over as one line end; taken singly, it would add an empty line
    // between the two.
    start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  return lines;
}

std::optional<std::string> decodeUtf8Strict(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    i = asciiRunEnd(bytes, i);
    // The text ended within the ASCII run, and the decoder must not be given an empty rest.
    if (i == bytes.size()) break;
    Utf8Step step = decodeOne(bytes.substr(i));
    if (!step.valid) return std::nullopt;
    i += step.length;
  }
  return std::string(bytes);
}

std::string decodeUtf8Replacing(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    // Runs of ASCII, most of nearly every text read, are copied whole.
    const std::size_t ascii = i;
    i = asciiRunEnd(bytes, i);
    out.append(bytes.substr(ascii, i - ascii));
    if (i == bytes.size()) break;
    Utf8Step step = decodeOne(bytes.substr(i));
    if (step.valid) {
      out.append(bytes.substr(i, step.length));
    } else {
      // The UTF-8 form of U+FFFD, written once for the whole ill-formed subpart.
      out += "\xEF\xBF\xBD";
    }
    i += step.length;
  }
  return out;
}

std::string escapeForMessage(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t pos = 0; pos < bytes.size();) {
    const std::size_t start = pos;
    const std::optional<char32_t> cp = decodeCodePoint(bytes, pos);
    if (!cp) {
      // Each byte of the skipped subpart is shown, so a cut-off E2 82 becomes "\xE2\x82".
      for (std::size_t i = start; i < pos; ++i) {
        out += "\\x";
        appendHex(out, static_cast<unsigned char>(bytes[i]), 2);
      }
    } else if (*cp == '"' || *cp == '\\') {
      // The backslash is escaped too, so that one already in the text can't be mistaken for the
      // start of an escape written here.
      out += '\\';
      out += static_cast<char>(*cp);
    } else if (*cp == '\n') {
      out += "\\n";
    } else if (*cp == '\r') {
      out += "\\r";
    } else if (*cp == '\t') {
      out += "\\t";
    } else if (isHiddenInMessages(*cp)) {
      out += "\\u";
      // Four digits are enough, since the hidden characters all lie below U+10000.
      appendHex(out, *cp, 4);
    } else {
      out.append(bytes.substr(start, pos - start));
    }
  }
  return out;
}

std::string escapeLinesForMessage(std::string_view text) {
  std::string out;
  std::string_view previous;
  // The loop ends only at the piece after the last "\n", which may be empty; this keeps a final
  // line end in the result.
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find('\n', start);
    const std::string_view line =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    // The first line has no line above it to mark, so it is escaped like ordinary text.
    if (start > 0 && isCaretLine(line)) {
      // The caret stays under the character it marks, whatever the escapes
      // before it add.
      const std::size_t column = line.find('^');
      // The escaped width of what stands before the caret becomes its new column. Under a line
      // "a", tab, "b" with the caret at column 2, the prefix becomes "a\t" with the tab spelled as
      // two characters, so the caret moves to column 3.
      out += std::string(characterCount(escapeForMessage(firstCharacters(previous, column))), ' ');
      out += line.substr(column);
    } else {
      out += escapeForMessage(line);
    }
    if (end == std::string_view::npos) return out;
    out += '\n';
    // Kept unescaped, because the caret's column counts characters of the original line.
    previous = line;
    start = end + 1;
  }
}

std::optional<std::int32_t> parseInt(std::string_view text) {
  const std::u16string units = toUtf16(text);
  std::size_t i = 0;
  const bool negative = !units.empty() && units[0] == u'-';
  if (!units.empty() && (units[0] == u'-' || units[0] == u'+')) i = 1;
  // Nothing is left to read: the text is empty or only a sign.
  if (i == units.size()) return std::nullopt;
  // Accumulate negatively so that the minimum value needs no special case.
  const std::int64_t limit = negative ? INT32_MIN : -static_cast<std::int64_t>(INT32_MAX);
  std::int64_t value = 0;
  for (; i < units.size(); ++i) {
    const int digit = decimalDigitValue(units[i]);
    if (digit < 0) return std::nullopt;
    value = value * 10 - digit;
    // Checking after each digit keeps the 64-bit value far from overflow. "2147483648" reaches
    // -2147483648, below the limit of -2147483647, and gives none; with a minus sign the limit is
    // one lower and it is accepted.
    if (value < limit) return std::nullopt;
  }
  return static_cast<std::int32_t>(negative ? value : -value);
}

bool equalsIgnoringAsciiCase(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char ch = text[i];
    // Only `text` is folded, so a `word` with an upper-case letter never matches.
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    if (ch != word[i]) return false;
  }
  return true;
}

std::optional<std::int64_t> decodeInteger(std::string_view text, std::int64_t min, std::int64_t max) {
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) i = 1;
  int radix = 10;
  // The hexadecimal prefixes are tried before the plain "0", which would otherwise claim "0x1F" as
  // octal and reject the "x".
  if (text.substr(i).starts_with("0x") || text.substr(i).starts_with("0X")) {
    radix = 16;
    i += 2;
  } else if (text.substr(i).starts_with("#")) {
    radix = 16;
    i += 1;
  } else if (text.substr(i).starts_with("0") && text.size() > i + 1) {
    // A lone "0" does not come here and stays a decimal zero. The prefix alone sets the radix, so
    // "010" is 8 and "08" is malformed.
    radix = 8;
    i += 1;
  }
  if (i == text.size()) return std::nullopt;
  // Accumulate negatively so that the minimum value needs no special case;
  // the bound check before each step keeps the arithmetic in range.
  const std::int64_t limit = negative ? min : -max;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'z') digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') digit = c - 'A' + 10;
    // Letters up to "z" were given values up to 35, so this one test rejects those outside the
    // radix as well as other characters.
    if (digit < 0 || digit >= radix) return std::nullopt;
    // Division truncates toward zero, which rounds a negative bound up. With a limit of -127,
    // "128" arrives at -12 with digit 8: (-127 + 8) / 10 is -11, and -12 is below it, so none. For
    // "127" the bound is -12 and the step is taken.
    if (value < (limit + digit) / radix) return std::nullopt;
    value = value * radix - digit;
  }
  return negative ? value : -value;
}

bool isSpaceSeparator(char32_t c) {
  return c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
         c == 0x202F || c == 0x205F || c == 0x3000;
}

bool isLineTerminator(char32_t c) { return c == '\n' || c == '\r' || c == 0x85 || c == 0x2028 || c == 0x2029; }

bool holdsLineTerminator(std::string_view text) {
  // Searching for whole encoded characters is exact in well-formed UTF-8, where one character's
  // bytes never occur inside another's.
  return text.find_first_of("\n\r") != std::string_view::npos || text.find("\u0085") != std::string_view::npos ||
         text.find("\u2028") != std::string_view::npos || text.find("\u2029") != std::string_view::npos;
}

std::string_view stripLeadingSpaceSeparators(std::string_view text) {
  while (!text.empty()) {
    const auto byte = static_cast<unsigned char>(text[0]);
    // The lead byte alone gives the length, so the text is expected to be well-formed; only a
    // sequence cut off by the end is caught, and it is left in place.
    const std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    if (length > text.size()) break;
    // The mask keeps the payload bits of the lead byte: for E3 80 80 it is 0x7F >> 3 = 0x0F,
    // leaving 3, and the two shifts below make that 0x3000.
    char32_t codePoint = length == 1 ? byte : byte & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) codePoint = (codePoint << 6) | (text[i] & 0x3F);
    if (!isSpaceSeparator(codePoint)) break;
    text.remove_prefix(length);
  }
  return text;
}

std::string toLowerAscii(std::string_view text) {
  std::string lower(text);
  // The bytes of multi-byte characters lie outside "A" to "Z", so they pass through unchanged.
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

std::string toHexString(std::uint64_t value) {
  // Sixteen hexadecimal digits hold any 64-bit value, so the conversion cannot run out of room.
  char digits[16];
  auto [end, error] = std::to_chars(digits, digits + sizeof digits, value, 16);
  return std::string(digits, end);
}

}  // namespace platform
