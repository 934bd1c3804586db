#pragma once
// The credentials for one host, with the tests that decide whether they may
// go with a request for a URL, and the password wrapper that keeps the
// secret out of every text form.

#include <optional>
#include <string>
#include <string_view>

#include "dirizada/util/authentication.h"

namespace dirizada::credentials {

class Password {
 public:
  explicit Password(std::string value) : value_(std::move(value)) {}
  const std::string& value() const { return value_; }
  bool operator==(const Password&) const = default;
  std::string toString() const { return "****"; }

 private:
  std::string value_;
};

struct DirectCredentials {
  std::string host;
  std::optional<std::string> usernameOpt;
  std::optional<Password> passwordOpt;
  std::optional<std::string> realm;
  bool optional = true;
  bool matchHost = true;
  bool httpsOnly = false;
  bool passOnRedirect = false;

  /// A host's user and password, as files and inline settings give them.
  static DirectCredentials of(std::string host, std::string user, std::string password);

  DirectCredentials withRealm(std::optional<std::string> value) const;
  DirectCredentials withMatchHost(bool value) const;
  DirectCredentials withHttpsOnly(bool value) const;
  DirectCredentials withPassOnRedirect(bool value) const;

  /// Both user name and password are set.
  bool nonEmpty() const { return usernameOpt && passwordOpt; }
  /// May serve a request to `url` whose user name `user` is already known.
  bool matches(std::string_view url, std::string_view user) const;
  /// May be chosen by itself for `url`, given the realm the server named.
  bool autoMatches(std::string_view url, const std::optional<std::string>& realmOpt) const;
  /// The authentication a request carries; the user is "" when unset.
  util::Authentication authentication() const;

  bool operator==(const DirectCredentials&) const = default;
  /// The record's fields in order; the password shows as "****".
  std::string toString() const;
};

}  // namespace dirizada::credentials
