#pragma once
// Authentication: the credentials and extra HTTP headers that go with
// requests to one repository or host. Its text form never shows the password
// or any header value. It lives below the dependency model because the
// artifact record of this library holds it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dirizada/util/record_hash.h"
#include "platform/base64.h"
#include "platform/record_text.h"
#include "platform/text.h"

namespace dirizada::util {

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
    std::vector<std::uint8_t> bytes(user.begin(), user.end());
    bytes.push_back(':');
    bytes.insert(bytes.end(), password.begin(), password.end());
    return platform::base64Encode(bytes);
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

  /// The small-record hash over the eight fields; header sources by identity.
  std::int32_t hashCode() const {
    auto optionalText = [](const std::optional<std::string>& text) {
      return text ? RecordHash("Some").text(*text).result() : platform::javaHashCode("None");
    };
    std::uint32_t headers = 1;
    for (const auto& [name, value] : httpHeaders_) {
      headers = 31u * headers + static_cast<std::uint32_t>(RecordHash("Tuple2").text(name).text(value).result());
    }
    std::uint32_t sources = 1;
    for (const HeaderSource& source : byNameHttpHeaders_) {
      sources = 31u * sources + static_cast<std::uint32_t>(std::hash<const void*>{}(source.get()));
    }
    return RecordHash("Authentication")
        .field(optionalText(userOpt_))
        .field(optionalText(passwordOpt_))
        .field(static_cast<std::int32_t>(headers))
        .flag(optional_)
        .field(optionalText(realmOpt_))
        .flag(httpsOnly_)
        .flag(passOnRedirect_)
        .field(static_cast<std::int32_t>(sources))
        .result();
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

}  // namespace dirizada::util
