/*
 * Helpers shared by the displays: one cuts text to a width counted in UTF-16 units rather than
 * bytes, the other recognises URLs by their ending.
 */
#include "dirizada/cache/loggers/refresh_display.h"

#include <algorithm>

#include "platform/text.h"

namespace dirizada::cache::loggers {

std::string RefreshDisplay::truncated(const std::string& text, int width) {
  std::string cut;
  appendTruncated(cut, text, width);
  return cut;
}

void RefreshDisplay::appendTruncated(std::string& out, const std::string& text, int width) {
  if (platform::utf16Length(text) <= static_cast<std::size_t>(std::max(width, 0))) {
    out += text;
    return;
  }
  const std::u16string units = platform::toUtf16(text);
  // One unit is reserved for the ellipsis: at width 5, "abcdefg" keeps "abcd".
  const auto kept = static_cast<std::size_t>(std::max(width - 1, 0));
  // A cut through a surrogate pair leaves its first half, written as '?'.
  out += platform::fromUtf16(std::u16string_view(units).substr(0, kept));
  out += "\u2026";
}

bool RefreshDisplay::isChecksumOrListing(const std::string& url) {
  // The match is case-sensitive and looks only at the very end of the URL.
  for (const char* suffix : {".sha1", ".sha256", ".md5", "/"}) {
    if (url.ends_with(suffix)) return true;
  }
  return false;
}

}  // namespace dirizada::cache::loggers
