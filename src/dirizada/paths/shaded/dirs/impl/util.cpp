/*
 * Holds the text rules for building directory names and paths: one cleans up a project name, the
 * others join a base and a suffix. They work on strings alone and touch no file.
 */
#include "dirizada/paths/shaded/dirs/impl/util.h"

#include "platform/char_class.h"
#include "platform/text.h"

namespace dirizada::paths::shaded::dirs::impl {

std::string Util::trimLowercaseReplaceWhitespace(std::string_view text, std::string_view replacement, bool lowerCase) {
  std::string out;
  bool pendingSpace = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Decoding moves pos forward, which is what ends the loop; an undecodable sequence becomes
    // U+FFFD instead of failing.
    const auto codePoint = platform::decodeCodePoint(text, pos).value_or(U'\uFFFD');
    if (codePoint == U' ') {
      // A space before any output leaves the flag false, which drops leading spaces.
      pendingSpace = !out.empty();
      continue;
    }
    // The replacement is written only once another character follows, so a trailing run vanishes:
    // "  My  App " with "-" and lower-casing gives "my-app".
    if (pendingSpace) out += replacement;
    pendingSpace = false;
    // The simple mapping changes no code point outside the basic plane that
    // a project name would hold, so only those are mapped.
    const bool mappable = lowerCase && codePoint <= 0xFFFF;
    platform::appendUtf8(out, mappable ? platform::toLowerCase(static_cast<char16_t>(codePoint)) : codePoint);
  }
  return out;
}

std::string Util::defaultIfNullOrEmptyExtended(const std::optional<std::string>& value, std::string_view valueSuffix,
                                               std::string_view defaultValue, std::string_view defaultSuffix) {
  if (!value || value->empty()) return Linux::ensureSingleSlash(defaultValue, defaultSuffix);
  return Linux::ensureSingleSlash(*value, valueSuffix);
}

// Joins "a/" and "/b" as "a/b", and so do the other three slash combinations. Slashes beyond the
// seam stay: "a//" and "b" give "a//b".
std::string Linux::ensureSingleSlash(std::string_view first, std::string_view second) {
  const bool firstEnds = first.ends_with('/');
  const bool secondStarts = second.starts_with('/');
  if (firstEnds && secondStarts) return std::string(first.substr(0, first.size() - 1)) + std::string(second);
  if (!firstEnds && !secondStarts) return std::string(first) + "/" + std::string(second);
  return std::string(first) + std::string(second);
}

std::optional<std::string> Linux::runtimeDir(const std::optional<std::string>& runtimeBase,
                                             std::string_view projectPath) {
  if (!runtimeBase || runtimeBase->empty()) return std::nullopt;
  return *runtimeBase + "/" + std::string(projectPath);
}

}  // namespace dirizada::paths::shaded::dirs::impl
