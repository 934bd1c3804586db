#include "tressel/core/render_utils.h"

#include <cstring>

#include "platform/text.h"

namespace tressel::core {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// The seven characters with a two-character escape; writes it when `c` is one.
bool appendEscapedChar(CharBuilder& buffer, char c) {
  char letter;
  switch (c) {
    case '"':
      letter = '"';
      break;
    case '\\':
      letter = '\\';
      break;
    case '\b':
      letter = 'b';
      break;
    case '\t':
      letter = 't';
      break;
    case '\n':
      letter = 'n';
      break;
    case '\f':
      letter = 'f';
      break;
    case '\r':
      letter = 'r';
      break;
    default:
      return false;
  }
  buffer.ensureLength(2);
  char* at = buffer.data() + buffer.length();
  at[0] = '\\';
  at[1] = letter;
  buffer.advance(2);
  return true;
}

void escapeSingleCharUnicodeEscape(CharBuilder& buffer, char16_t unit) {
  buffer.ensureLength(6);
  char* at = buffer.data() + buffer.length();
  at[0] = '\\';
  at[1] = 'u';
  at[2] = kHexDigits[(unit >> 12) & 0xF];
  at[3] = kHexDigits[(unit >> 8) & 0xF];
  at[4] = kHexDigits[(unit >> 4) & 0xF];
  at[5] = kHexDigits[unit & 0xF];
  buffer.advance(6);
}

bool needsEscape(unsigned char c, bool escapeUnicode) {
  return c < 0x20 || c == '"' || c == '\\' || (escapeUnicode && c >= 0x80);
}

// Copies the longest run from `from` that needs no escape, reserving room for
// the whole rest of the text once; returns the index after the run.
std::size_t appendSimpleStringSection(CharBuilder& buffer, std::size_t from, std::string_view text,
                                      bool escapeUnicode) {
  buffer.ensureLength(text.size() - from);
  std::size_t end = from;
  while (end < text.size() && !needsEscape(static_cast<unsigned char>(text[end]), escapeUnicode)) {
    ++end;
  }
  std::memcpy(buffer.data() + buffer.length(), text.data() + from, end - from);
  buffer.advance(static_cast<std::int32_t>(end - from));
  return end;
}

// Escapes the run of bytes from 0x80 up that starts at `from`, one \u escape
// per UTF-16 unit of the characters they encode; returns the index after it.
std::size_t appendUnicodeEscapes(CharBuilder& buffer, std::size_t from, std::string_view text) {
  std::size_t end = from;
  while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x80) ++end;
  for (char16_t unit : platform::toUtf16(text.substr(from, end - from))) {
    escapeSingleCharUnicodeEscape(buffer, unit);
  }
  return end;
}

}  // namespace

CharBuilder& escapeChar(CharBuilder& buffer, std::string_view text, bool escapeUnicode, bool wrapQuotes) {
  if (wrapQuotes) buffer.append('"');
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    const auto unit = static_cast<unsigned char>(c);
    if (appendEscapedChar(buffer, c)) {
      ++i;
    } else if (unit < 0x20) {
      escapeSingleCharUnicodeEscape(buffer, unit);
      ++i;
    } else if (escapeUnicode && unit >= 0x80) {
      i = appendUnicodeEscapes(buffer, i, text);
    } else {
      i = appendSimpleStringSection(buffer, i, text, escapeUnicode);
    }
  }
  if (wrapQuotes) buffer.append('"');
  return buffer;
}

}  // namespace tressel::core
