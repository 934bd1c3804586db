#pragma once
// A scriptable HTTP/1.1 server on 127.0.0.1 for tests, plain or over TLS.
// A handler answers each request with a reply that can carry any status,
// headers and body, wait before the body, or close the connection early. The
// server keeps connections alive and logs every request it received.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/loopback_server.h"

namespace testing_support {

struct HttpRequest {
  std::string method;
  /// The request target as sent: a path, or an absolute URL through a proxy.
  std::string target;
  std::vector<std::pair<std::string, std::string>> headers;

  /// The last value of a header, its name in any case.
  std::optional<std::string> header(std::string_view name) const;
};

struct HttpReply {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  /// Sent unless the headers name a length or an encoding of their own.
  bool contentLength = true;
  /// Waits this long after the headers, before the body.
  std::chrono::milliseconds delayBeforeBody{0};
  /// Closes the connection after this many body bytes.
  std::optional<std::size_t> closeAfter;
  /// Stalls for `pause` after this many body bytes, then sends the rest.
  std::optional<std::size_t> pauseAfter;
  std::chrono::milliseconds pause{0};
  /// Sends the body this many times over, as one body: large bodies without
  /// holding them in memory.
  std::size_t repeatBody = 1;

  static HttpReply ok(std::string body) { return withStatus(200).withBody(std::move(body)); }
  static HttpReply withStatus(int status) {
    HttpReply reply;
    reply.status = status;
    return reply;
  }
  static HttpReply redirect(int status, std::string location) {
    return withStatus(status).header("Location", std::move(location));
  }
  HttpReply withBody(std::string text) && {
    body = std::move(text);
    return std::move(*this);
  }
  HttpReply header(std::string name, std::string value) && {
    headers.emplace_back(std::move(name), std::move(value));
    return std::move(*this);
  }
};

/// The server's certificate chain and key, PEM files, for a TLS server.
struct TlsIdentity {
  std::string certificateFile;
  std::string keyFile;
};

/// One accepted connection, plain or TLS, as the servers read and write it.
class Channel {
 public:
  virtual ~Channel() = default;
  /// Up to `size` bytes; 0 at the end or on an error.
  virtual std::size_t read(char* buffer, std::size_t size) = 0;
  virtual bool write(std::string_view bytes) = 0;
  /// Reads up to and including the blank line ending a request or response
  /// head, keeping any bytes after it in `rest`; none when the peer closed.
  std::optional<std::string> readHead(std::string& rest);
};

/// Wraps an accepted socket as it is.
std::unique_ptr<Channel> plainChannel(int fd);
/// Makes the TLS handshake over an accepted socket first; a failed one gives
/// null. Where the tests have a TLS library (not on Windows).
std::unique_ptr<Channel> acceptTlsChannel(int fd, const TlsIdentity& identity);

class HttpTestServer {
 public:
  using Handler = std::function<HttpReply(const HttpRequest&)>;
  /// A plain server.
  explicit HttpTestServer(Handler handler);
  /// A server over TLS; where acceptTlsChannel is.
  HttpTestServer(Handler handler, TlsIdentity tls);
  /// Answers the requests with the replies in order, then 404.
  static Handler sequence(std::vector<HttpReply> replies);

  int port() const { return server_->port(); }
  /// "http://127.0.0.1:PORT" (or "https://...") followed by the path.
  std::string url(std::string_view path) const;
  /// Every request received so far, in arrival order.
  std::vector<HttpRequest> requests() const;

 private:
  using ChannelOpener = std::function<std::unique_ptr<Channel>(int fd)>;
  HttpTestServer(Handler handler, ChannelOpener open, std::string scheme);
  void serve(int fd);

  Handler handler_;
  ChannelOpener open_;
  std::string scheme_;
  mutable std::mutex guard_;
  std::vector<HttpRequest> log_;
  std::unique_ptr<LoopbackServer> server_;
};

/// Parses the head of a request; none when it is no request line.
std::optional<HttpRequest> parseRequestHead(std::string_view head);

}  // namespace testing_support
