/*
 * Converts between bytes and Base64 text, four characters of six bits for every three bytes. Both
 * directions collect a group in a 32-bit integer and handle a short last group after the loop.
 * Decoding uses a table derived from the encoder's alphabet and throws on bad input, so no partial
 * result is returned.
 */
#include "platform/base64.h"

#include <array>
#include <cstdio>

#include "platform/failure.h"

namespace platform {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Bytes outside the alphabet map to -1. "=" is one of them, so decoding has to test for it before
// the lookup.
constexpr std::array<int, 256> kValues = [] {
  std::array<int, 256> values{};
  values.fill(-1);
  for (int i = 0; i < 64; ++i) values[static_cast<unsigned char>(kAlphabet[i])] = i;
  return values;
}();

[[noreturn]] void refuse(std::string message) { throw Failure(kIllegalArgumentException, std::move(message)); }

}  // namespace

std::string base64Encode(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t group = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    for (int shift = 18; shift >= 0; shift -= 6) text += kAlphabet[(group >> shift) & 0x3F];
  }
  // One byte left over gives two characters and "==", two give three and "=": "M" becomes TQ== and
  // "Ma" becomes TWE=.
  if (const std::size_t rest = bytes.size() - i; rest > 0) {
    const std::uint32_t group = (bytes[i] << 16) | (rest == 2 ? bytes[i + 1] << 8 : 0);
    text += kAlphabet[(group >> 18) & 0x3F];
    text += kAlphabet[(group >> 12) & 0x3F];
    text += rest == 2 ? kAlphabet[(group >> 6) & 0x3F] : '=';
    text += '=';
  }
  return text;
}

std::vector<std::uint8_t> base64Decode(std::string_view text) {
  std::vector<std::uint8_t> bytes;
  // The extra 2 covers an unpadded last group: 7 characters give 3 + 2 = 5 bytes.
  bytes.reserve(text.size() / 4 * 3 + 2);
  std::uint32_t group = 0;
  int count = 0;  // sextets in the current group
  std::size_t i = 0;
  for (; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '=') break;
    const int value = kValues[c];
    if (value < 0) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%x", c);
      refuse(std::string("Illegal base64 character ") + hex);
    }
    group = (group << 6) | static_cast<std::uint32_t>(value);
    if (++count == 4) {
      bytes.push_back(static_cast<std::uint8_t>(group >> 16));
      bytes.push_back(static_cast<std::uint8_t>(group >> 8));
      bytes.push_back(static_cast<std::uint8_t>(group));
      group = 0;
      count = 0;
    }
  }
  // One character carries six bits, too few for a byte. This test comes before the padding test,
  // so "A===" gets this message.
  if (count == 1) refuse("Last unit does not have enough valid bits");
  if (i < text.size()) {
    // Padding ends the data: exactly what completes the last group, then nothing.
    const std::size_t padding = text.size() - i;
    // After "TQ" exactly two "=" are accepted, so "TQ=" is refused, as is "TWFu=", whose last
    // group is already full.
    if (count == 0 || padding != static_cast<std::size_t>(4 - count) ||
        text.substr(i).find_first_not_of('=') != std::string_view::npos) {
      refuse("Input byte array has an incorrect ending byte at " + std::to_string(i));
    }
  }
  // Two characters hold 12 bits, of which the low 4 are dropped; three hold 18, of which the low 2
  // are dropped.
  if (count == 2) bytes.push_back(static_cast<std::uint8_t>(group >> 4));
  if (count == 3) {
    bytes.push_back(static_cast<std::uint8_t>(group >> 10));
    bytes.push_back(static_cast<std::uint8_t>(group >> 2));
  }
  return bytes;
}

}  // namespace platform
