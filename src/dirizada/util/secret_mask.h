#pragma once
// Masking of secrets in texts meant for people: messages, logs, record texts.

#include <string>
#include <string_view>

namespace dirizada::util {

/// The URL with the password of its user-info replaced by "****"
/// ("https://user:****@host/x"); a URL without one is unchanged.
std::string maskUrlUserInfo(std::string_view url);
/// The URL with the password of its user-info and its ":" left out
/// ("https://user@host/x"); a URL without one is unchanged.
std::string withoutUrlPassword(std::string_view url);

}  // namespace dirizada::util
