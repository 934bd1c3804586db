#pragma once
// The connection set-up of every download: the request profile, Range
// resumption, self-followed redirects under the protocol-switch flags, and
// retries after an authentication challenge, until the response the caller
// is to read.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dirizada/cache/protocol_handlers.h"
#include "dirizada/credentials/direct_credentials.h"
#include "dirizada/util/authentication.h"
#include "platform/http.h"

namespace dirizada::cache {

using ConnectionPtr = std::unique_ptr<platform::UrlConnection>;

class CacheUrl {
 public:
  /// The state of one set-up, changed from attempt to attempt.
  struct Args {
    std::string initialUrl;
    /// The URL of the current attempt: the initial URL, or where the last
    /// redirect pointed.
    std::string url0;
    std::optional<util::Authentication> authentication;
    std::int64_t alreadyDownloaded = 0;
    bool followHttpToHttpsRedirections = false;
    bool followHttpsToHttpRedirections = false;
    std::vector<credentials::DirectCredentials> autoCredentials;
    std::string method = "GET";
    /// The Basic realm the server named in its last challenge.
    std::optional<std::string> authRealm;
    /// Follow-up requests so far: redirects and authentication retries.
    std::int32_t redirectionCount = 0;
    std::optional<std::int32_t> maxRedirectionsOpt = 20;
    /// The protocol-handler scopes searched for a URL's protocol, in order.
    HandlerScopes classLoaders;

    bool operator==(const Args&) const = default;
    /// The fields joined by ","; URL passwords and secrets show as "****".
    std::string toString() const;
  };

  /// Takes the realm out of a "WWW-Authenticate" value of a Basic challenge.
  struct BasicRealm {
    static std::optional<std::string> unapply(std::string_view headerValue);
  };

  /// The connection holding the answer to read, and whether its body
  /// continues the `alreadyDownloaded` bytes on disk. Raises the failure of
  /// any attempt (after releasing its connection), and "Too many
  /// redirections for ..." beyond the limit.
  static std::pair<ConnectionPtr, bool> urlConnectionMaybePartial(Args args);

  /// The request profile: method, "User-Agent", "Accept" and the
  /// authentication's headers, for HTTP connections only.
  static void initialize(platform::UrlConnection& connection, const std::optional<util::Authentication>& authentication,
                         std::string_view method);
  /// Asks for the bytes from `alreadyDownloaded` on: none when no range is
  /// asked, true when the download must start over, false when it resumes.
  static std::optional<bool> rangeResOpt(platform::UrlConnection& connection, std::int64_t alreadyDownloaded);
  /// The raw "Location" of a redirect answer.
  static std::optional<std::string> redirectTo(platform::UrlConnection& connection);
  /// The absolute redirect target when the flags allow following it.
  static std::optional<std::string> redirect(std::string_view url, platform::UrlConnection& connection,
                                             bool followHttpToHttpsRedirections, bool followHttpsToHttpRedirections);
  /// The Basic realm the server named, if any.
  static std::optional<std::string> realm(platform::UrlConnection& connection);
  /// Releases the connection; never fails.
  static void closeConn(platform::UrlConnection& connection);
};

/// Releases a connection with closeConn when it goes out of scope.
class ConnectionRelease {
 public:
  explicit ConnectionRelease(platform::UrlConnection& connection) : connection_(connection) {}
  ~ConnectionRelease() { CacheUrl::closeConn(connection_); }
  ConnectionRelease(const ConnectionRelease&) = delete;
  ConnectionRelease& operator=(const ConnectionRelease&) = delete;

 private:
  platform::UrlConnection& connection_;
};

}  // namespace dirizada::cache
