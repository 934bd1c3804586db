#pragma once
// What every HTTP connection does the same whatever library carries the
// bytes (libcurl on POSIX, WinHTTP on Windows): the URL check, the request's
// method and headers with their injection guard, the response head as it was
// received, the silence limit's wait and message, and the process-wide proxy
// authenticator. For the platform layer's HTTP implementation files only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/http.h"
#include "platform/uri.h"

namespace platform {

/// The parsed form of an http: or https: URL with a host; anything else
/// raises a Failure of kMalformedUrlException (whose message leaves the URL
/// out: a malformed one may hold a password).
Uri parseHttpUrl(std::string_view url);

/// The wait kSilenceLimit or setSilenceLimit set last, in ms.
std::int64_t silenceLimitMillis();
/// "Read timed out: no byte received for 2 minutes": the message of a
/// transfer that heard nothing for `millis`, without the URL.
std::string silenceMessage(std::int64_t millis);

/// The authenticator setProxyAuthenticator installed, or null.
std::shared_ptr<const ProxyAuthenticator> currentProxyAuthenticator();

/// The parts of a connection that hold no library handle. A subclass sends
/// the request in awaitHeaders() and feeds the response head to
/// takeHeaderLine(), line by line.
class HttpConnectionBase : public UrlConnection {
 public:
  HttpConnectionBase(std::string url, Uri uri);
  ~HttpConnectionBase() override;

  const std::string& url() const override { return url_; }
  bool isHttp() const override { return true; }
  void setRequestMethod(std::string_view method) override;
  void setRequestProperty(std::string_view name, std::string_view value) override;
  int responseCode() override;
  std::optional<std::string> headerField(std::string_view name) override;
  /// The body stream, reading through readBody(); waits for the head first.
  InputStream& inputStream() final;

 protected:
  using HeaderList = std::vector<std::pair<std::string, std::string>>;

  /// Sends the request unless sent, and waits for the final response head.
  virtual void awaitHeaders() = 0;
  /// One line of a response head, its line break cut or not: a status line
  /// starts a new response (after an interim one or a proxy's answer), any
  /// other line with a colon is a header, its value trimmed of blanks.
  void takeHeaderLine(std::string_view line);
  /// Up to `size` body bytes, waiting for at least one; -1 at the end.
  /// Failures of the transfer are thrown here.
  virtual std::ptrdiff_t readBody(char* buffer, std::size_t size) = 0;
  /// Body bytes received and not yet read.
  virtual std::size_t bufferedBody() const = 0;

  const Uri& uri() const { return uri_; }
  const std::string& method() const { return method_; }
  const HeaderList& requestHeaders() const { return requestHeaders_; }
  /// The URL as requests and messages show it: without user-info.
  const std::string& requestUrl() const { return requestUrl_; }
  /// From now on the method and headers are fixed (their checks still run).
  void markSent() { sent_ = true; }
  int status() const { return status_; }
  bool hasResponseHeaders() const { return !responseHeaders_.empty(); }

 private:
  class Body;

  std::string url_;
  Uri uri_;
  std::string requestUrl_;
  std::string method_ = "GET";
  HeaderList requestHeaders_;
  bool sent_ = false;
  int status_ = -1;
  HeaderList responseHeaders_;
  std::unique_ptr<Body> body_;
};

}  // namespace platform
