#include "dirizada/util/secret_mask.h"

#include <optional>
#include <utility>

namespace dirizada::util {
namespace {

// Where the password of the URL's user-info lies: from its ":" up to the last
// "@" of the authority; none when the URL has no password.
std::optional<std::pair<std::size_t, std::size_t>> passwordSpan(std::string_view url, bool passwordMayHoldDelimiters) {
  const std::size_t scheme = url.find("://");
  if (scheme == std::string_view::npos) return std::nullopt;
  const std::size_t authorityStart = scheme + 3;
  // The user name holds none of "/", "?" and "#", so the ":" before the
  // password comes before the first of them.
  const std::size_t delimiter = url.find_first_of("/?#", authorityStart);
  const std::size_t colon = url.substr(0, delimiter).find(':', authorityStart);
  if (colon == std::string_view::npos) return std::nullopt;
  // A password written without escapes may hold them: the authority then
  // runs on to the host after the first "@".
  const std::size_t firstAt = passwordMayHoldDelimiters ? url.find('@', colon) : std::string_view::npos;
  const std::size_t authorityEnd = firstAt == std::string_view::npos ? delimiter : url.find_first_of("/?#", firstAt);
  // The last "@" ends the user-info: a password may itself contain "@".
  const std::size_t at = url.substr(0, authorityEnd).rfind('@');
  if (at == std::string_view::npos || at < colon) return std::nullopt;
  return std::pair{colon, at};
}

}  // namespace

std::string maskUrlUserInfo(std::string_view url) {
  const auto span = passwordSpan(url, true);
  if (!span) return std::string(url);
  return std::string(url.substr(0, span->first + 1)) + "****" + std::string(url.substr(span->second));
}

std::string withoutUrlPassword(std::string_view url) {
  const auto span = passwordSpan(url, false);
  if (!span) return std::string(url);
  return std::string(url.substr(0, span->first)) + std::string(url.substr(span->second));
}

}  // namespace dirizada::util
