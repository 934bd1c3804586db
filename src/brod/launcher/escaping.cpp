#include "brod/launcher/escaping.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "platform/failure.h"
#include "platform/text.h"

namespace brod::launcher {
namespace {

// The characters written as a backslash and one letter, both ways.
struct ShortEscape {
  char16_t unit;
  char16_t letter;
};
constexpr ShortEscape kShortEscapes[] = {
    {u'\b', u'b'}, {u'\t', u't'}, {u'\n', u'n'}, {u'\f', u'f'}, {u'\r', u'r'}, {u'"', u'"'}, {u'\\', u'\\'},
};

[[noreturn]] void fail(std::string message) {
  throw platform::Failure(platform::kIllegalArgumentException, std::move(message));
}

std::optional<int> hexDigit(char16_t unit) {
  if (unit >= u'0' && unit <= u'9') return unit - u'0';
  if (unit >= u'a' && unit <= u'f') return unit - u'a' + 10;
  if (unit >= u'A' && unit <= u'F') return unit - u'A' + 10;
  return std::nullopt;
}

// Four units read as a hexadecimal number with an optional leading sign; the
// low 16 bits of the number are the code unit.
std::optional<char16_t> parseUnicodeEscape(std::u16string_view digits) {
  bool negative = false;
  if (digits.front() == u'+' || digits.front() == u'-') {
    negative = digits.front() == u'-';
    digits.remove_prefix(1);
  }
  int value = 0;
  for (char16_t unit : digits) {
    std::optional<int> digit = hexDigit(unit);
    if (!digit) return std::nullopt;
    value = value * 16 + *digit;
  }
  return static_cast<char16_t>(negative ? -value : value);
}

const ShortEscape* shortEscapeOf(char16_t letter) {
  const ShortEscape* escape = std::find_if(std::begin(kShortEscapes), std::end(kShortEscapes),
                                           [&](const ShortEscape& e) { return e.letter == letter; });
  return escape == std::end(kShortEscapes) ? nullptr : escape;
}

// The launcher writes its cache files with every unit from 0x7F up escaped,
// so the literals a warm run reads are ASCII with short escapes at most.
// Those decode byte by byte, without the round trip through UTF-16; anything
// else (a \u escape, a non-ASCII byte, a malformed literal) is none here and
// takes the general road, which also words its errors.
std::optional<std::string> unliteralizeAscii(std::string_view literal) {
  if (literal.size() < 2 || literal.front() != '"' || literal.back() != '"') return std::nullopt;
  const std::size_t end = literal.size() - 1;  // the closing quote
  std::string text;
  text.reserve(end - 1);
  for (std::size_t i = 1; i < end;) {
    std::size_t plain = i;
    while (plain < end && static_cast<unsigned char>(literal[plain]) < 0x80 && literal[plain] != '\\') ++plain;
    text.append(literal.data() + i, plain - i);
    i = plain;
    if (i == end) break;
    if (literal[i] != '\\' || i + 1 >= end) return std::nullopt;
    const ShortEscape* escape = shortEscapeOf(static_cast<unsigned char>(literal[i + 1]));
    if (escape == nullptr) return std::nullopt;
    text += static_cast<char>(escape->unit);
    i += 2;
  }
  return text;
}

// One UTF-16 code unit in its escaped form, into UTF-16 or, for a unit below
// 0x80, into ASCII: every unit it writes is ASCII but the unit itself.
template <class Text>
void appendEscaped(char16_t unit, Text& out, bool escapeUnicode) {
  using Unit = typename Text::value_type;
  for (const ShortEscape& escape : kShortEscapes) {
    if (escape.unit == unit) {
      out += Unit('\\');
      out += static_cast<Unit>(escape.letter);
      return;
    }
  }
  if (unit < 0x20 || (escapeUnicode && unit >= 0x7F)) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += Unit('\\');
    out += Unit('u');
    for (int shift = 12; shift >= 0; shift -= 4) out += static_cast<Unit>(kHex[(unit >> shift) & 0xF]);
  } else {
    out += static_cast<Unit>(unit);
  }
}

}  // namespace

void Escaping::escapeChar(char16_t unit, std::u16string& out, bool escapeUnicode) {
  appendEscaped(unit, out, escapeUnicode);
}

std::string Escaping::literalize(std::string_view text, bool escapeUnicode) {
  // An ASCII text is its own UTF-16, a unit a byte: no round trip needed.
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    std::string out = "\"";
    out.reserve(text.size() + 2);
    for (char c : text) appendEscaped(static_cast<char16_t>(c), out, escapeUnicode);
    out += '"';
    return out;
  }
  std::u16string out = u"\"";
  for (char16_t unit : platform::toUtf16(text)) appendEscaped(unit, out, escapeUnicode);
  out += u'"';
  return platform::fromUtf16(out);
}

std::string Escaping::unliteralize(std::string_view literal) {
  if (std::optional<std::string> ascii = unliteralizeAscii(literal)) return *std::move(ascii);
  const std::u16string units = platform::toUtf16(literal);
  if (units.size() < 2 || units.front() != u'"' || units.back() != u'"') {
    fail("Invalid input: not a properly quoted literalized string");
  }
  const std::size_t end = units.size() - 1;  // the closing quote
  std::u16string text;
  for (std::size_t i = 1; i < end;) {
    if (units[i] != u'\\') {
      text += units[i++];
      continue;
    }
    if (i + 1 >= end) fail("Invalid escape at end of string");
    const char16_t letter = units[i + 1];
    if (letter == u'u') {
      if (i + 6 > end) fail("Incomplete unicode escape");
      std::u16string_view digits(units.data() + i + 2, 4);
      std::optional<char16_t> unit = parseUnicodeEscape(digits);
      if (!unit) fail("Invalid unicode escape: \\u" + platform::fromUtf16(digits));
      text += *unit;
      i += 6;
      continue;
    }
    const ShortEscape* escape = shortEscapeOf(letter);
    if (escape == nullptr) {
      fail("Unknown escape sequence: \\" + platform::fromUtf16(std::u16string_view(&letter, 1)));
    }
    text += escape->unit;
    i += 2;
  }
  return platform::fromUtf16(text);
}

}  // namespace brod::launcher
