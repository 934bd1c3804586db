/*
 * Decides whether one host's credentials may accompany a request and turns them into the
 * authentication it carries. Both matching tests parse the URL and share one check of scheme and
 * host, then differ in the rest: one compares a known user name, the other the realm. The
 * with-methods return changed copies and leave the original as it was.
 */
#include "dirizada/credentials/direct_credentials.h"

#include <algorithm>

#include "platform/record_text.h"
#include "platform/uri.h"

namespace dirizada::credentials {
namespace {

// A server-based authority's host: an IP literal, or letters, digits, "-"
// and "." (a name with "_" names no server, so no credentials go to it).
bool isServerName(std::string_view host) {
  if (host.starts_with('[')) return true;
  // The emptiness test is needed because all_of holds for an empty range.
  return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
  });
}

// The scheme and host of a URL exactly as written, when it parses.
bool schemeAndHostFit(const DirectCredentials& credentials, const platform::Uri& uri) {
  if (!uri.scheme || !uri.host || !isServerName(*uri.host)) return false;
  // With httpsOnly set, "http" is refused and "https" still fits. The comparisons are
  // case-sensitive, so a host differing only in letter case does not match.
  const bool schemeFits = *uri.scheme == "https" || (*uri.scheme == "http" && !credentials.httpsOnly);
  return schemeFits && *uri.host == credentials.host;
}

}  // namespace

DirectCredentials DirectCredentials::of(std::string host, std::string user, std::string password) {
  DirectCredentials credentials;
  credentials.host = std::move(host);
  credentials.usernameOpt = std::move(user);
  credentials.passwordOpt = Password(std::move(password));
  return credentials;
}

DirectCredentials DirectCredentials::withRealm(std::optional<std::string> value) const {
  DirectCredentials copy = *this;
  copy.realm = std::move(value);
  return copy;
}
DirectCredentials DirectCredentials::withMatchHost(bool value) const {
  DirectCredentials copy = *this;
  copy.matchHost = value;
  return copy;
}
DirectCredentials DirectCredentials::withHttpsOnly(bool value) const {
  DirectCredentials copy = *this;
  copy.httpsOnly = value;
  return copy;
}
DirectCredentials DirectCredentials::withPassOnRedirect(bool value) const {
  DirectCredentials copy = *this;
  copy.passOnRedirect = value;
  return copy;
}

bool DirectCredentials::matches(std::string_view url, std::string_view user) const {
  const std::optional<platform::Uri> uri = platform::Uri::tryParse(url);
  // nonEmpty() also guards the dereference of usernameOpt below. A URL that carries its own user
  // info is turned down; matchHost and realm play no part in this test.
  if (!nonEmpty() || !uri || uri->userInfo) return false;
  return schemeAndHostFit(*this, *uri) && *usernameOpt == user;
}

bool DirectCredentials::autoMatches(std::string_view url, const std::optional<std::string>& realmOpt) const {
  const std::optional<platform::Uri> uri = platform::Uri::tryParse(url);
  if (!nonEmpty() || !matchHost || !uri || !schemeAndHostFit(*this, *uri)) return false;
  // Without a realm of its own the entry accepts whatever the server named. With realm "A" it
  // needs exactly "A", so a server that named none does not match.
  return !realm || realm == realmOpt;
}

// The httpsOnly and passOnRedirect settings travel with the result, and this is where the password
// leaves its masking wrapper in plain form.
util::Authentication DirectCredentials::authentication() const {
  return util::Authentication(usernameOpt.value_or(""),
                              passwordOpt ? std::optional<std::string>(passwordOpt->value()) : std::nullopt, {},
                              optional, realm, httpsOnly, passOnRedirect, {});
}

std::string DirectCredentials::toString() const {
  return "DirectCredentials(" + host + ", " + platform::textOf(usernameOpt) + ", " + platform::textOf(passwordOpt) +
         ", " + platform::textOf(realm) + ", " + platform::textOf(optional) + ", " + platform::textOf(matchHost) +
         ", " + platform::textOf(httpsOnly) + ", " + platform::textOf(passOnRedirect) + ")";
}

}  // namespace dirizada::credentials
