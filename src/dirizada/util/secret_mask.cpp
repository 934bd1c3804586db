#include "dirizada/util/secret_mask.h"

namespace dirizada::util {

std::string maskUrlUserInfo(std::string_view url) {
  const std::size_t scheme = url.find("://");
  if (scheme == std::string_view::npos) return std::string(url);
  const std::size_t authorityStart = scheme + 3;
  const std::size_t authorityEnd = url.find_first_of("/?#", authorityStart);
  const std::string_view authority = url.substr(authorityStart, authorityEnd - authorityStart);
  // The last "@" ends the user-info: a password may itself contain "@".
  const std::size_t at = authority.rfind('@');
  if (at == std::string_view::npos) return std::string(url);
  const std::size_t colon = authority.substr(0, at).find(':');
  if (colon == std::string_view::npos) return std::string(url);
  std::string masked(url.substr(0, authorityStart + colon + 1));
  masked += "****";
  masked += url.substr(authorityStart + at);
  return masked;
}

}  // namespace dirizada::util
