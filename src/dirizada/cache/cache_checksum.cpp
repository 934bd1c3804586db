/*
 * Turns the content of a checksum file into a hexadecimal number in one normal form.
 * parseRawChecksum is the way in: it tests the size for a raw digest, and otherwise splits the
 * decoded text into lines and runs the text passes until one finds something. The passes only
 * build candidate strings, while findChecksum alone decides which of them is a checksum. They
 * lower-case their text first, because the hex test knows lower-case letters only. No state
 * outlives a call.
 */
#include "dirizada/cache/cache_checksum.h"

#include <algorithm>

#include "platform/digest.h"
#include "platform/text.h"

namespace dirizada::cache {
namespace {

bool isWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Only ASCII letters can become hex digits, so ASCII lower-casing decides
// the same as a full Unicode one would.
std::string lowerAscii(std::string_view text) { return platform::toLowerAscii(text); }

// Breaks at LF, CR or CR LF. "a\r\n\nb\n" gives "a", "" and "b": an empty line in the middle is
// kept, but a final line break adds none after it.
std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.emplace_back(text.substr(start, i - start));
    // Steps over the LF of a CR LF pair, which would otherwise count as a second break and add an
    // empty line.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::vector<std::string> words(std::string_view line) {
  std::vector<std::string> found;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && isWhiteSpace(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !isWhiteSpace(line[i])) ++i;
    // White space at the end of the line leaves an empty range here, which must not become a word.
    if (i > start) found.push_back(lowerAscii(line.substr(start, i - start)));
  }
  return found;
}

// Candidates from a list, handed out one at a time.
std::function<std::optional<std::string>()> each(std::vector<std::string> items) {
  // The closure owns both the list and the position in it, so it stays valid after the caller's
  // vector is gone; it is mutable because each call moves the position on.
  return [items = std::move(items), next = std::size_t{0}]() mutable -> std::optional<std::string> {
    if (next == items.size()) return std::nullopt;
    return items[next++];
  };
}

}  // namespace

Checksum Checksum::fromBytes(std::string_view bytes) { return fromHex(platform::toHex(bytes)); }

// Equality compares the stored text, so equal numbers need equal digits: "00AB" becomes "ab". For
// "0000" no other digit is found, the whole text is erased, and "0" stands in for it.
Checksum Checksum::fromHex(std::string_view hex) {
  std::string digits = lowerAscii(hex);
  const std::size_t first = digits.find_first_not_of('0');
  digits.erase(0, first == std::string::npos ? digits.size() : first);
  return Checksum(digits.empty() ? "0" : digits);
}

bool CacheChecksum::ifHexString(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::optional<Checksum> CacheChecksum::findChecksum(const std::function<std::optional<std::string>()>& nextCandidate) {
  while (std::optional<std::string> candidate = nextCandidate()) {
    const std::size_t length = candidate->size();
    // These are the hex lengths of MD5, SHA-1, SHA-256 and SHA-512. The length is taken before
    // fromHex strips leading zeros, so a digest that starts with zeros is still accepted.
    const bool acceptedLength = length == 32 || length == 40 || length == 64 || length == 128;
    if (acceptedLength && ifHexString(*candidate)) return Checksum::fromHex(*candidate);
  }
  return std::nullopt;
}

std::optional<Checksum> CacheChecksum::parseChecksumLine(const std::vector<std::string>& lines) {
  std::vector<std::string> candidates;
  for (const std::string& line : lines) {
    std::string squeezed = lowerAscii(line);
    // Joins a digest written in groups when the line holds nothing else. With a file name on the
    // line, the result normally fails the hex or length test and is left to the next pass.
    std::erase_if(squeezed, isWhiteSpace);
    candidates.push_back(std::move(squeezed));
  }
  return findChecksum(each(std::move(candidates)));
}

// The words of the whole text are tried before any line is joined, so a complete digest on a later
// line wins over a grouped one on an earlier line.
std::optional<Checksum> CacheChecksum::parseChecksumAlternative(const std::vector<std::string>& lines) {
  std::vector<std::string> everyWord;
  for (const std::string& line : lines) {
    for (std::string& word : words(line)) everyWord.push_back(std::move(word));
  }
  if (auto found = findChecksum(each(std::move(everyWord)))) return found;
  std::vector<std::string> joined;
  for (const std::string& line : lines) {
    std::string hexWords;
    for (const std::string& word : words(line)) {
      // Drops words such as "foo.jar:" and glues the rest: ten groups of four digits make a
      // candidate of 40.
      if (ifHexString(word)) hexWords += word;
    }
    joined.push_back(std::move(hexWords));
  }
  return findChecksum(each(std::move(joined)));
}

std::optional<Checksum> CacheChecksum::parseRawChecksum(std::string_view content) {
  // The size test has to come before decoding, since digest bytes need not be valid UTF-8 and
  // replacing the malformed ones would change the number.
  if (content.size() == 16 || content.size() == 20) return Checksum::fromBytes(content);
  const std::vector<std::string> lines = splitLines(platform::decodeUtf8Replacing(content));
  if (auto found = parseChecksumLine(lines)) return found;
  return parseChecksumAlternative(lines);
}

}  // namespace dirizada::cache
