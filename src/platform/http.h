#pragma once
// URL connections: HTTP/1.1 over libcurl and "file:" URLs read natively,
// behind one interface. A connection is created unsent; the first read of its
// status, a header or the body sends the request. The body is pulled in
// pieces, so memory does not grow with the file. Resolver-side only.
//
// Every HTTP request: no automatic redirects, HTTP/1.1, http and https only,
// no content decoding by the library, no .netrc, no user-info from the URL,
// the proxy taken only from the process property store, TLS always verified
// (against "javax.net.ssl.trustStore" when set, with no fallback).

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/byte_stream.h"

namespace platform {

inline constexpr std::string_view kMalformedUrlException = "java.net.MalformedURLException";
inline constexpr std::string_view kFileNotFoundException = "java.io.FileNotFoundException";
inline constexpr std::string_view kConnectException = "java.net.ConnectException";
inline constexpr std::string_view kUnknownHostException = "java.net.UnknownHostException";
inline constexpr std::string_view kSslHandshakeException = "javax.net.ssl.SSLHandshakeException";
inline constexpr std::string_view kSocketTimeoutException = "java.net.SocketTimeoutException";

/// How long an HTTP transfer may receive no byte while its caller waits
/// before it fails with a kSocketTimeoutException naming the URL and the
/// wait. A slow transfer that keeps receiving is never cut.
inline constexpr std::chrono::milliseconds kSilenceLimit = std::chrono::minutes(2);
/// Replaces kSilenceLimit for the waits from now on; tests cannot wait minutes.
void setSilenceLimit(std::chrono::milliseconds limit);

class UrlConnection {
 public:
  virtual ~UrlConnection() = default;

  virtual const std::string& url() const = 0;
  /// True for http: and https: connections.
  virtual bool isHttp() const = 0;
  /// "GET" unless set. Ignored once the request is sent.
  virtual void setRequestMethod(std::string_view method) = 0;
  /// Sets a request header, replacing an earlier one of the same name. A CR,
  /// LF or NUL in the name or value raises an IllegalArgumentException that
  /// names the header but never shows its value.
  virtual void setRequestProperty(std::string_view name, std::string_view value) = 0;

  /// The status code, -1 for connections that have none. Sends the request.
  virtual int responseCode() = 0;
  /// The last value of a response header, its name in any case.
  virtual std::optional<std::string> headerField(std::string_view name) = 0;
  /// The body's announced length, -1 when unknown.
  std::int64_t contentLengthLong();
  /// The time the source was last changed, ms since the epoch; 0 when unknown.
  virtual std::int64_t lastModified() = 0;
  /// The body as sent (never decoded). Sends the request.
  virtual InputStream& inputStream() = 0;
  /// Releases the connection; reads after it fail.
  virtual void disconnect() = 0;
};

/// An unsent connection for an http: or https: URL; any other text raises a
/// Failure of kMalformedUrlException.
std::unique_ptr<UrlConnection> openHttpConnection(std::string_view url);
/// An unsent connection for a "file:" URL. Reading a missing file raises a
/// Failure of kFileNotFoundException; a directory reads as its entry names,
/// sorted, one per line.
std::unique_ptr<UrlConnection> openFileConnection(std::string_view url);

/// The process-wide answer to a proxy's authentication request: given the
/// protocol ("http"), the proxy's host and port, a user and password or none.
using ProxyAuthenticator =
    std::function<std::optional<std::pair<std::string, std::string>>(std::string_view, std::string_view, int)>;
/// Installs the callback, replacing an earlier one; null removes it.
void setProxyAuthenticator(std::shared_ptr<const ProxyAuthenticator> authenticator);

}  // namespace platform
