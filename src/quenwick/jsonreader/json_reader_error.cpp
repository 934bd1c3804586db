// Error reports of JsonReader. A message is composed in the scratch buffer:
// the reason, ", offset: 0x" with eight hex digits, and ", buf:" with a hex
// dump of up to two rows of 16 bytes on each side of the row of the fault.

#include <algorithm>
#include <string>

#include "platform/text.h"
#include "quenwick/jsonreader/json_reader.h"
#include "quenwick/jsonreader/json_reader_exception.h"

namespace quenwick::jsonreader {
namespace {

constexpr std::string_view kHexDigits = "0123456789abcdef";
constexpr std::string_view kDumpBorder =
    "\n+----------+-------------------------------------------------+------------------+";
constexpr std::string_view kDumpHeader =
    "\n|          |  0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f | 0123456789abcdef |";

}  // namespace

// Indexes count UTF-16 units, not bytes, so a character outside the basic plane advances i by two.
// Text that cannot be decoded shows as U+FFFD.
std::int32_t JsonReader::appendString(std::string_view utf8, std::int32_t i) {
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const platform::Utf16Units form = platform::utf16UnitsOf(platform::decodeCodePoint(utf8, pos).value_or(U'\uFFFD'));
    for (std::size_t k = 0; k < form.count; ++k) i = appendChar(form.units[k], i);
  }
  return i;
}

std::int32_t JsonReader::appendChar(char16_t c, std::int32_t i) {
  ensureRoom(static_cast<std::size_t>(i) + 1);
  charBuf_[static_cast<std::size_t>(i)] = c;
  return i + 1;
}

// Copies each byte as one unit, which is right for ASCII only; text that may hold other characters
// goes through appendString.
std::int32_t JsonReader::appendChars(std::string_view ascii, std::int32_t i) {
  ensureRoom(static_cast<std::size_t>(i) + ascii.size());
  std::copy(ascii.begin(), ascii.end(), charBuf_.begin() + i);
  return i + static_cast<std::int32_t>(ascii.size());
}

std::int32_t JsonReader::prependString(std::string_view ascii, std::int32_t i) {
  auto shift = static_cast<std::int32_t>(ascii.size());
  ensureRoom(static_cast<std::size_t>(i + shift));
  // Source and target can overlap, so the units are moved from the last to the first; a forward
  // copy would overwrite units not yet moved. A 20-unit name shifted by 18 goes from 0..19 to
  // 18..37.
  std::copy_backward(charBuf_.begin(), charBuf_.begin() + i, charBuf_.begin() + i + shift);
  std::copy(ascii.begin(), ascii.end(), charBuf_.begin());
  return i + shift;
}

std::int32_t JsonReader::appendHexByte(std::uint8_t b, std::int32_t i) {
  i = appendChar(static_cast<char16_t>(kHexDigits[b >> 4]), i);
  return appendChar(static_cast<char16_t>(kHexDigits[b & 0x0F]), i);
}

// Takes four bits at a time from the top and keeps leading zeros, so 26 becomes "0000001a".
std::int32_t JsonReader::putHexInt(std::uint32_t value, std::int32_t i) {
  for (int shift = 28; shift >= 0; shift -= 4)
    i = appendChar(static_cast<char16_t>(kHexDigits[(value >> shift) & 0x0F]), i);
  return i;
}

std::int32_t JsonReader::appendHexOffset(std::int32_t offset, std::int32_t i) {
  return putHexInt(static_cast<std::uint32_t>(offset), i);
}

std::int32_t JsonReader::appendHexDump(std::int32_t pos, std::int32_t i) {
  // Clearing the low four bits aligns both ends to rows of 16. With hexDumpSize 2 and pos 100,
  // start is 68 rounded down to 64 and end is 148 rounded down to 144: five rows, with the fault
  // in the middle one at 96. Near the edges the range is cut to 0 and tail_.
  const std::int32_t rowsAround = config_.hexDumpSize * 16;
  const std::int32_t start = std::max((pos - rowsAround) & ~15, 0);
  const std::int32_t end = std::min((pos + rowsAround + 16) & ~15, tail_);
  // Rounds up so that a partly filled last row is still drawn: an end of 120 gives 128, and its
  // last 8 cells are padded with blanks to keep the columns aligned.
  const std::int32_t rowsEnd = (end + 15) & ~15;
  i = appendChars(kDumpBorder, i);
  i = appendChars(kDumpHeader, i);
  i = appendChars(kDumpBorder, i);
  for (std::int32_t row = start; row < rowsEnd; row += 16) {
    i = appendChars("\n| ", i);
    i = putHexInt(static_cast<std::uint32_t>(row), i);
    i = appendChars(" | ", i);
    for (std::int32_t at = row; at < row + 16; ++at) {
      if (at >= start && at < end) {
        i = appendHexByte(buf_[at], i);
        i = appendChar(u' ', i);
      } else {
        i = appendChars("   ", i);
      }
    }
    i = appendChars("| ", i);
    for (std::int32_t at = row; at < row + 16; ++at) {
      char16_t shown = u' ';
      // Bytes outside printable ASCII show as a dot, so line breaks and parts of multi-byte
      // characters cannot disturb the table.
      if (at >= start && at < end) shown = buf_[at] >= 0x20 && buf_[at] <= 0x7E ? buf_[at] : u'.';
      i = appendChar(shown, i);
    }
    i = appendChars(" |", i);
  }
  return appendChars(kDumpBorder, i);
}

// Common end of the error reports: i is the length of the reason already at the front of the
// scratch buffer. The exception gets its own UTF-8 text, made before unwinding reaches ~ReadScope,
// which may replace the buffer.
void JsonReader::raiseComposed(std::int32_t i, std::int32_t offset) {
  i = appendChars(", offset: 0x", i);
  i = appendHexOffset(offset, i);
  if (config_.appendHexDumpToParseException) {
    i = appendChars(", buf:", i);
    i = appendHexDump(offset, i);
  }
  throw JsonReaderException(platform::fromUtf16(std::u16string_view(charBuf_.data(), static_cast<std::size_t>(i))));
}

// Writes from index 0, so a member name or string still in the scratch buffer is lost.
void JsonReader::decodeErrorAt(std::string_view message, std::int32_t offset) {
  raiseComposed(appendString(message, 0), offset);
}

void JsonReader::decodeError(std::string_view message) { decodeErrorAt(message, head_ - 1); }

// Reported at tail_, one past the last byte, wherever head_ stands.
void JsonReader::endOfInputError() { decodeErrorAt("unexpected end of input", tail_); }

void JsonReader::objectEndOrCommaError() { decodeError("expected '}' or ','"); }

void JsonReader::arrayEndOrCommaError() { decodeError("expected ']' or ','"); }

void JsonReader::tokenError(std::uint8_t t, std::int32_t offset) {
  std::int32_t i = appendChars("expected '", 0);
  i = appendChar(t, i);
  raiseComposed(appendChar(u'\'', i), offset);
}

void JsonReader::tokenOrNullError(std::uint8_t t, std::int32_t offset) {
  std::int32_t i = appendChars("expected '", 0);
  i = appendChar(t, i);
  raiseComposed(appendChars("' or null", i), offset);
}

void JsonReader::malformedBytesError(std::span<const std::uint8_t> bytes, std::int32_t offset) {
  std::int32_t i = appendChars("malformed byte(s): 0x", 0);
  // Bytes are listed in input order, each with its own prefix: E2 and 28 give "0xe2, 0x28".
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    if (k > 0) i = appendChars(", 0x", i);
    i = appendHexByte(bytes[k], i);
  }
  raiseComposed(i, offset);
}

// The name already lies at the front of the buffer, so the reason is put before it instead of the
// name being copied out. Nothing may write to the buffer between reading the key and this call.
void JsonReader::duplicatedKeyError(std::int32_t len) {
  std::int32_t i = prependString("duplicated field \"", len);
  raiseComposed(appendChar(u'"', i), head_ - 1);
}

void JsonReader::requiredFieldError(std::string_view reqField) {
  std::int32_t i = appendChars("missing required field \"", 0);
  i = appendString(reqField, i);
  raiseComposed(appendChar(u'"', i), head_ - 1);
}

}  // namespace quenwick::jsonreader
