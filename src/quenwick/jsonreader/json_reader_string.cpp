// String decoding of JsonReader: JSON escapes and UTF-8 into UTF-16 code
// units in the scratch buffer, refusing overlong forms, encoded surrogates,
// unpaired surrogate escapes and raw control characters.

#include <array>
#include <bit>

#include "platform/text.h"
#include "quenwick/jsonreader/json_reader.h"

namespace quenwick::jsonreader {
namespace {

// Indexed by a raw byte, so all 256 values have an entry: digits and letters of either case give 0
// to 15, the rest -1. For example 'a' and 'A' both give 10.
constexpr std::array<std::int8_t, 256> kNibbles = [] {
  std::array<std::int8_t, 256> table{};
  for (auto& entry : table) entry = -1;
  for (int c = '0'; c <= '9'; ++c) table[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - '0');
  for (int c = 'a'; c <= 'f'; ++c) table[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - 'a' + 10);
  for (int c = 'A'; c <= 'F'; ++c) table[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - 'A' + 10);
  return table;
}();

bool isContinuation(std::uint8_t b) { return (b & 0xC0) == 0x80; }

}  // namespace

// Grows to the next power of two above both the current length and the
// requirement, so the length at least doubles each time.
void JsonReader::ensureRoom(std::size_t units) {
  if (units <= charBuf_.size()) return;
  // With 32 units held and 33 needed, 32 | 33 is 33, its highest bit is 32, and the shift gives
  // 64. A jump to 100 gives 128 in one step.
  std::size_t length = std::bit_floor(charBuf_.size() | units) << 1;
  charBuf_.resize(length);
}

// Fast path for plain ASCII, where one byte is one code unit. The result is the number of units in
// charBuf_, valid until the buffer is next written, and head_ ends just past the closing quote.
std::int32_t JsonReader::parseString() {
  std::int32_t i = 0;
  for (std::int32_t p = head_;; ++i, ++p) {
    if (p >= tail_) endOfInputError();
    ensureRoom(static_cast<std::size_t>(i) + 1);
    std::uint8_t b = buf_[p];
    // The byte is stored before it is tested. A closing quote therefore lands at index i, outside
    // the returned length, and a byte that needs decoding is overwritten by parseEncodedString.
    charBuf_[static_cast<std::size_t>(i)] = b;
    if (b == '"') {
      head_ = p + 1;
      return i;
    }
    if (b < 0x20 || b == '\\' || b >= 0x80) return parseEncodedString(i, p);
  }
}

// Takes over with i units already written and p at the first byte not yet decoded. head_ stays at
// the start of the string until the closing quote is found, so i and p carry the progress. Each
// branch compares r, the bytes left, with the length of its form before reading on.
std::int32_t JsonReader::parseEncodedString(std::int32_t i, std::int32_t p) {
  for (;;) {
    ensureRoom(static_cast<std::size_t>(i) + 2);  // room for a surrogate pair
    // Taken again on each pass, after ensureRoom, because a resize can move the storage.
    char16_t* out = charBuf_.data() + i;
    std::int32_t r = tail_ - p;
    if (r <= 0) endOfInputError();
    std::uint8_t b1 = buf_[p];
    if (b1 == '"') {
      head_ = p + 1;
      return i;
    }
    if (b1 == '\\') {
      if (r < 2) endOfInputError();
      std::uint8_t b2 = buf_[p + 1];
      char16_t unit;
      switch (b2) {
        case '"':
        case '\\':
        case '/':
          unit = b2;
          break;
        case 'b':
          unit = 0x08;
          break;
        case 'f':
          unit = 0x0C;
          break;
        case 'n':
          unit = 0x0A;
          break;
        case 'r':
          unit = 0x0D;
          break;
        case 't':
          unit = 0x09;
          break;
        case 'u': {
          if (r < 6) endOfInputError();
          std::int32_t c1 = hexEscape(p + 2);
          out[0] = static_cast<char16_t>(c1);
          // A unit outside D800 to DFFF is complete by itself. The continue goes to the next pass
          // of the outer loop and skips the two-byte advance after the switch.
          if (c1 < 0xD800 || c1 >= 0xE000) {
            i += 1;
            p += 6;
            continue;
          }
          // A surrogate needs a second escape directly behind it, and two escapes of six bytes
          // make 12.
          if (r < 12) endOfInputError();
          if (buf_[p + 6] != '\\') decodeErrorAt("illegal escape sequence", p + 6);
          if (buf_[p + 7] != 'u') decodeErrorAt("illegal escape sequence", p + 7);
          std::int32_t c2 = hexEscape(p + 8);
          if (c1 >= 0xDC00 || c2 < 0xDC00 || c2 > 0xDFFF) decodeErrorAt("illegal surrogate character pair", p + 11);
          out[1] = static_cast<char16_t>(c2);
          i += 2;
          p += 12;
          continue;
        }
        default:
          decodeErrorAt("illegal escape sequence", p + 1);
      }
      out[0] = unit;
      i += 1;
      p += 2;
    } else if (b1 < 0x20) {
      decodeErrorAt("unescaped control character", p);
    } else if (b1 < 0x80) {
      out[0] = b1;
      i += 1;
      p += 1;
    } else if (b1 >= 0xC0 && b1 <= 0xDF) {
      if (r < 2) endOfInputError();
      std::uint8_t b2 = buf_[p + 1];
      // The mask is zero just for C0 and C1, whose values would fit in one byte. A valid C3 A9
      // gives (3 << 6) | 29 hex, which is E9.
      if ((b1 & 0x1E) == 0 || !isContinuation(b2)) {
        const std::uint8_t bytes[] = {b1, b2};
        malformedBytesError(bytes, p + 1);
      }
      out[0] = static_cast<char16_t>(((b1 & 0x1F) << 6) | (b2 & 0x3F));
      i += 1;
      p += 2;
    } else if (b1 >= 0xE0 && b1 <= 0xEF) {
      if (r < 3) endOfInputError();
      std::uint8_t b2 = buf_[p + 1];
      std::uint8_t b3 = buf_[p + 2];
      int unit = ((b1 & 0x0F) << 12) | ((b2 & 0x3F) << 6) | (b3 & 0x3F);
      // After E0, a second byte of 80 to 9F yields a value below 800 hex, which two bytes can
      // hold. E2 82 AC passes and gives 20AC.
      bool overlong = b1 == 0xE0 && b2 >= 0x80 && b2 <= 0x9F;
      if (overlong || !isContinuation(b2) || !isContinuation(b3) || (unit >= 0xD800 && unit <= 0xDFFF)) {
        const std::uint8_t bytes[] = {b1, b2, b3};
        malformedBytesError(bytes, p + 2);
      }
      out[0] = static_cast<char16_t>(unit);
      i += 1;
      p += 3;
    } else if (b1 >= 0xF0 && b1 <= 0xF7) {
      if (r < 4) endOfInputError();
      std::uint8_t b2 = buf_[p + 1];
      std::uint8_t b3 = buf_[p + 2];
      std::uint8_t b4 = buf_[p + 3];
      std::int32_t cp = ((b1 & 0x07) << 18) | ((b2 & 0x3F) << 12) | ((b3 & 0x3F) << 6) | (b4 & 0x3F);
      // The lower bound refuses overlong forms and the upper one values beyond Unicode, which F4
      // to F7 can reach. F0 9F 98 80 gives 1F600, stored as the pair D83D DE00.
      if (!isContinuation(b2) || !isContinuation(b3) || !isContinuation(b4) || cp < 0x10000 || cp > 0x10FFFF) {
        const std::uint8_t bytes[] = {b1, b2, b3, b4};
        malformedBytesError(bytes, p + 3);
      }
      const platform::Utf16Units pair = platform::utf16UnitsOf(static_cast<char32_t>(cp));
      out[0] = pair.units[0];
      out[1] = pair.units[1];
      i += 2;
      p += 4;
    } else {
      // What remains is 80 to BF, a continuation byte with no lead, and F8 to FF, which start no
      // UTF-8 sequence.
      const std::uint8_t bytes[] = {b1};
      malformedBytesError(bytes, p);
    }
  }
}

// The code unit of the four hex digits at `at`.
std::int32_t JsonReader::hexEscape(std::int32_t at) {
  // The caller has checked that four bytes are available. Each digit shifts the earlier ones up by
  // four bits, so "00e9" runs through 0, 0, 14 and ends at 233.
  std::int32_t value = 0;
  for (std::int32_t k = 0; k < 4; ++k) {
    std::int8_t nibble = kNibbles[buf_[at + k]];
    if (nibble < 0) hexDigitError(at);
    value = (value << 4) | nibble;
  }
  return value;
}

void JsonReader::hexDigitError(std::int32_t from) {
  // Scans again from the first digit to report the exact offset of the bad one. The loop needs no
  // bound because hexEscape calls this after finding a non-digit among the four bytes.
  std::int32_t p = from;
  while (kNibbles[buf_[p]] >= 0) ++p;
  decodeErrorAt("expected hex digit", p);
}

}  // namespace quenwick::jsonreader
