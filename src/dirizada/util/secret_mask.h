#pragma once
// Masking of secrets in texts meant for people: messages, logs, record texts.

#include <string>
#include <string_view>

namespace dirizada::util {

/// The URL with the password of its user-info replaced by "****"
/// ("https://user:****@host/x"); a URL without one is unchanged. A password
/// holding an unescaped "/", "?" or "#" is masked whole, so a URL with a port
/// and an "@" in its path shows masked too ("https://host:****@b").
std::string maskUrlUserInfo(std::string_view url);
/// The URL with the password of its user-info and its ":" left out
/// ("https://user@host/x"); a URL without one is unchanged. The authority ends
/// at the first "/", "?" or "#", as a request reads it: the result names a
/// cache file, so it must never merge two URLs.
std::string withoutUrlPassword(std::string_view url);

}  // namespace dirizada::util
