#pragma once
// Authentication: the credentials and extra HTTP headers that go with
// requests to one repository or host. Its text form never shows the password
// or any header value.
//
// Header-only so that the artifact record of dirizada_util can hold it
// without a link dependency on the dependency-model library.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/record_text.h"

namespace dirizada::core {

class Authentication {
 public:
  using Header = std::pair<std::string, std::string>;
  /// Headers computed each time they are asked for; compared by identity.
  using HeaderSource = std::shared_ptr<const std::function<std::vector<Header>()>>;

  Authentication(std::optional<std::string> userOpt, std::optional<std::string> passwordOpt,
                 std::vector<Header> httpHeaders, bool optional, std::optional<std::string> realmOpt, bool httpsOnly,
                 bool passOnRedirect, std::vector<HeaderSource> byNameHttpHeaders)
      : userOpt_(std::move(userOpt)),
        passwordOpt_(std::move(passwordOpt)),
        httpHeaders_(std::move(httpHeaders)),
        optional_(optional),
        realmOpt_(std::move(realmOpt)),
        httpsOnly_(httpsOnly),
        passOnRedirect_(passOnRedirect),
        byNameHttpHeaders_(std::move(byNameHttpHeaders)) {}
  /// The user alone; every other field at its default.
  explicit Authentication(std::string user) : Authentication(std::move(user), std::nullopt) {}
  Authentication(std::string user, std::optional<std::string> password)
      : Authentication(std::move(user), std::move(password), {}, false, std::nullopt, true, false, {}) {}

  const std::optional<std::string>& userOpt() const { return userOpt_; }
  const std::optional<std::string>& passwordOpt() const { return passwordOpt_; }
  const std::vector<Header>& httpHeaders() const { return httpHeaders_; }
  bool optional() const { return optional_; }
  const std::optional<std::string>& realmOpt() const { return realmOpt_; }
  bool httpsOnly() const { return httpsOnly_; }
  bool passOnRedirect() const { return passOnRedirect_; }
  const std::vector<HeaderSource>& byNameHttpHeaders() const { return byNameHttpHeaders_; }

  Authentication withOptional(bool optional) const {
    Authentication copy = *this;
    copy.optional_ = optional;
    return copy;
  }

  /// Standard Base64 (with padding) of the UTF-8 bytes of user ":" password.
  static std::string basicAuthenticationEncode(std::string_view user, std::string_view password) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const std::string bytes = std::string(user) + ":" + std::string(password);
    std::string encoded;
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
      const std::size_t left = bytes.size() - at;
      unsigned chunk = static_cast<unsigned char>(bytes[at]) << 16;
      if (left > 1) chunk |= static_cast<unsigned char>(bytes[at + 1]) << 8;
      if (left > 2) chunk |= static_cast<unsigned char>(bytes[at + 2]);
      encoded += kAlphabet[(chunk >> 18) & 63];
      encoded += kAlphabet[(chunk >> 12) & 63];
      encoded += left > 1 ? kAlphabet[(chunk >> 6) & 63] : '=';
      encoded += left > 2 ? kAlphabet[chunk & 63] : '=';
    }
    return encoded;
  }

  /// The headers to send: Basic authorization when user and password are
  /// both set, then the plain headers, then those of each source, in order.
  std::vector<Header> allHttpHeaders() const {
    std::vector<Header> headers;
    if (userOpt_ && passwordOpt_) {
      headers.emplace_back("Authorization", "Basic " + basicAuthenticationEncode(*userOpt_, *passwordOpt_));
    }
    headers.insert(headers.end(), httpHeaders_.begin(), httpHeaders_.end());
    for (const HeaderSource& source : byNameHttpHeaders_) {
      std::vector<Header> more = (*source)();
      headers.insert(headers.end(), more.begin(), more.end());
    }
    return headers;
  }

  /// True without a user, or when this is the user-alone form.
  bool userOnly() const { return !userOpt_ || *this == Authentication(*userOpt_); }

  bool operator==(const Authentication& other) const = default;

  std::size_t hashCode() const {
    std::size_t hash = std::hash<std::string_view>{}("Authentication");
    auto mix = [&](std::size_t field) { hash = hash * 37 + field; };
    auto optionalText = [](const std::optional<std::string>& text) {
      return text ? std::hash<std::string>{}(*text) : std::size_t{0x9e37};
    };
    mix(optionalText(userOpt_));
    mix(optionalText(passwordOpt_));
    for (const auto& [name, value] : httpHeaders_)
      mix(std::hash<std::string>{}(name) ^ std::hash<std::string>{}(value));
    mix(optional_ ? 1231 : 1237);
    mix(optionalText(realmOpt_));
    mix(httpsOnly_ ? 1231 : 1237);
    mix(passOnRedirect_ ? 1231 : 1237);
    for (const HeaderSource& source : byNameHttpHeaders_) mix(std::hash<const void*>{}(source.get()));
    return hash;
  }

  std::string toString() const {
    std::vector<Header> masked;
    for (const auto& [name, value] : httpHeaders_) masked.emplace_back(name, "****");
    std::vector<std::string> lazy(byNameHttpHeaders_.size(), "[lazy]");
    return "Authentication(" + platform::textOf(userOpt_) + ", ****, " + platform::textOf(masked) + ", " +
           platform::textOf(lazy) + ", " + platform::textOf(optional_) + ", " + platform::textOf(realmOpt_) + ", " +
           platform::textOf(httpsOnly_) + ", " + platform::textOf(passOnRedirect_) + ")";
  }

 private:
  std::optional<std::string> userOpt_;
  std::optional<std::string> passwordOpt_;
  std::vector<Header> httpHeaders_;
  bool optional_;
  std::optional<std::string> realmOpt_;
  bool httpsOnly_;
  bool passOnRedirect_;
  std::vector<HeaderSource> byNameHttpHeaders_;
};

}  // namespace dirizada::core
