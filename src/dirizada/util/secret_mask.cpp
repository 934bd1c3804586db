#include "dirizada/util/secret_mask.h"

#include <optional>
#include <utility>

namespace dirizada::util {
namespace {

// Where the password of the URL's user-info lies: from its ":" up to the "@"
// that ends the user-info; none when the URL has no password.
std::optional<std::pair<std::size_t, std::size_t>> passwordSpan(std::string_view url) {
  const std::size_t scheme = url.find("://");
  if (scheme == std::string_view::npos) return std::nullopt;
  const std::size_t authorityStart = scheme + 3;
  const std::size_t authorityEnd = url.find_first_of("/?#", authorityStart);
  const std::string_view authority = url.substr(authorityStart, authorityEnd - authorityStart);
  // The last "@" ends the user-info: a password may itself contain "@".
  const std::size_t at = authority.rfind('@');
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t colon = authority.substr(0, at).find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  return std::pair{authorityStart + colon, authorityStart + at};
}

}  // namespace

std::string maskUrlUserInfo(std::string_view url) {
  const auto span = passwordSpan(url);
  if (!span) return std::string(url);
  return std::string(url.substr(0, span->first + 1)) + "****" + std::string(url.substr(span->second));
}

std::string withoutUrlPassword(std::string_view url) {
  const auto span = passwordSpan(url);
  if (!span) return std::string(url);
  return std::string(url.substr(0, span->first)) + std::string(url.substr(span->second));
}

}  // namespace dirizada::util
