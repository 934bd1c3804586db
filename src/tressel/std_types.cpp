/*
 * Each fromString() checks the whole text and either returns a value or fails through refuse(), so
 * no partly parsed value gets out. Uuid and Duration turn the text into numbers, and their
 * toString() rebuilds it. BigInt and BigDecimal only check the text and keep it as a string, so
 * their size has no numeric limit and their equality is that of characters.
 */
#include "tressel/std_types.h"

#include <charconv>
#include <cstdio>

#include "platform/failure.h"

namespace tressel {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void refuse(std::string_view what, std::string_view text) {
  throw platform::Failure(platform::kNumberFormatException,
                          "Invalid " + std::string(what) + " string: " + std::string(text));
}

// Returns -1 for a character that is no hex digit, which no valid digit can give.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Digits from `at` on; the index after them.
std::size_t skipDigits(std::string_view text, std::size_t at) {
  while (at < text.size() && isDigit(text[at])) ++at;
  // This is the starting index itself when no digit stands there, which is how the decimal parser
  // notices an empty fraction or exponent.
  return at;
}

}  // namespace

Uuid Uuid::fromString(std::string_view text) {
  constexpr std::size_t kDashes[] = {8, 13, 18, 23};
  // 32 hex digits and 4 dashes make 36. With the length and the dash positions fixed, exactly 16
  // digits go to each half.
  if (text.size() != 36) refuse("UUID", text);
  Uuid uuid;
  int nibbles = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i == kDashes[0] || i == kDashes[1] || i == kDashes[2] || i == kDashes[3]) {
      if (text[i] != '-') refuse("UUID", text);
      continue;
    }
    const int value = hexValue(text[i]);
    if (value < 0) refuse("UUID", text);
    std::uint64_t& half = nibbles < 16 ? uuid.mostSigBits : uuid.leastSigBits;
    // Earlier digits move up by four bits and the new one fills the gap: "a" then "3" gives 0xa,
    // then 0xa3. Sixteen digits fill the 64 bits without losing one.
    half = (half << 4) | static_cast<std::uint64_t>(value);
    ++nibbles;
  }
  return uuid;
}

std::string Uuid::toString() const {
  char text[37];
  // The masks keep each group to its width: mostSigBits 0x123456789abcdef0 gives
  // "12345678-9abc-def0". The buffer holds 36 characters and the final null.
  std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(mostSigBits >> 32),
                static_cast<unsigned>((mostSigBits >> 16) & 0xffff), static_cast<unsigned>(mostSigBits & 0xffff),
                static_cast<unsigned>(leastSigBits >> 48),
                static_cast<unsigned long long>(leastSigBits & 0xffffffffffffULL));
  return text;
}

BigInt BigInt::fromString(std::string_view text) {
  std::size_t at = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  // The first test refuses the empty text and a lone sign, so text[0] exists below.
  if (at == text.size() || skipDigits(text, at) != text.size()) refuse("integer", text);
  const bool negative = text[0] == '-';
  while (at + 1 < text.size() && text[at] == '0') ++at;
  // At least one digit is left after the zeros are skipped. "-007" becomes "-7", "+5" becomes "5"
  // and "-000" becomes "0", so equal integers have equal text.
  std::string digits(text.substr(at));
  return BigInt{negative && digits != "0" ? "-" + digits : digits};
}

BigDecimal BigDecimal::fromString(std::string_view text) {
  std::size_t at = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  const std::size_t intEnd = skipDigits(text, at);
  std::size_t end = intEnd;
  // Digits on one side of the point are enough: "5." and ".5" pass, "." and "+" don't.
  bool anyDigit = intEnd > at;
  if (end < text.size() && text[end] == '.') {
    const std::size_t fractionEnd = skipDigits(text, end + 1);
    anyDigit = anyDigit || fractionEnd > end + 1;
    end = fractionEnd;
  }
  if (!anyDigit) refuse("decimal", text);
  if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
    std::size_t exponentAt = end + 1;
    if (exponentAt < text.size() && (text[exponentAt] == '-' || text[exponentAt] == '+')) ++exponentAt;
    end = skipDigits(text, exponentAt);
    // An exponent mark needs digits after it, so "1e" and "1e+" are refused.
    if (end == exponentAt) refuse("decimal", text);
  }
  if (end != text.size()) refuse("decimal", text);
  // The text is kept as given, so "1.0" and "1.00" are different values to operator==.
  return BigDecimal{std::string(text)};
}

Duration Duration::fromString(std::string_view text) {
  if (text == "inf") return Duration{Kind::kInf, {}};
  if (text == "-inf") return Duration{Kind::kMinusInf, {}};
  if (text == "undef") return Duration{Kind::kUndefined, {}};
  long long nanos = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), nanos);
  // Parsing stops at the first character that doesn't fit, so the end is compared too: "12ms"
  // stops after "12" and is refused. A number too large for long long sets the error.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) refuse("duration", text);
  return Duration{Kind::kFinite, std::chrono::nanoseconds(nanos)};
}

std::string Duration::toString() const {
  switch (kind) {
    case Kind::kInf:
      return "inf";
    case Kind::kMinusInf:
      return "-inf";
    case Kind::kUndefined:
      return "undef";
    case Kind::kFinite:
      break;
  }
  return std::to_string(length.count());
}

}  // namespace tressel
