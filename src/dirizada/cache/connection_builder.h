#pragma once
// The parameters of one connection request, through which the download engine
// asks for a connection; the set-up itself is CacheUrl's.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dirizada/cache/cache_url.h"

namespace dirizada::cache {

struct ConnectionBuilder {
  /// The set-up's state before its first attempt: the URL is both the
  /// initial one and the current attempt's, and nothing was followed yet.
  CacheUrl::Args args;

  const std::string& url() const { return args.initialUrl; }

  static ConnectionBuilder apply(std::string url);

  ConnectionBuilder withUrl(std::string value) const;
  ConnectionBuilder withAuthentication(std::optional<util::Authentication> value) const;
  ConnectionBuilder withAlreadyDownloaded(std::int64_t value) const;
  ConnectionBuilder withFollowHttpToHttpsRedirections(bool value) const;
  ConnectionBuilder withFollowHttpsToHttpRedirections(bool value) const;
  ConnectionBuilder withAutoCredentials(std::vector<credentials::DirectCredentials> value) const;
  ConnectionBuilder withMethod(std::string value) const;
  ConnectionBuilder withMaxRedirectionsOpt(std::optional<std::int32_t> value) const;
  ConnectionBuilder withClassLoaders(HandlerScopes value) const;

  /// The connection and whether its body continues the bytes on disk.
  std::pair<ConnectionPtr, bool> connectionMaybePartial() const;
  /// The connection of a full request; raises "assertion failed" when the
  /// answer turned out partial.
  ConnectionPtr connection() const;

  bool operator==(const ConnectionBuilder&) const = default;
  /// "ConnectionBuilder(" and the fields joined by ", "; secrets masked.
  std::string toString() const;
};

}  // namespace dirizada::cache
