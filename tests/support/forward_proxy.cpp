/*
 * Relays HTTP requests and CONNECT tunnels to servers on this machine, logging each parsed request
 * first. The loopback server hands each connection to serve, which reads a head, checks the
 * credentials, connects to the target's port and copies bytes until one side ends. A refused
 * request leaves the connection open for another try, while a relayed one ends it. The log is
 * shared with requests() and is guarded by a mutex.
 */
#include "support/forward_proxy.h"

#include <vector>

#include "platform/base64.h"
#include "support/http_test_server.h"
#include "support/sockets.h"

namespace testing_support {
namespace {

// The port of "host:port" or of "http://host:port/...".
int portOf(std::string_view target) {
  if (target.starts_with("http://")) {
    target.remove_prefix(7);
    target = target.substr(0, target.find('/'));
  }
  return std::stoi(std::string(target.substr(target.rfind(':') + 1)));
}

// Copies bytes both ways until one side closes.
void relay(int client, int upstream) {
  const int fds[2] = {client, upstream};
  char buffer[65536];
  for (;;) {
    bool ready[2];
    if (!sockets::waitEither(client, upstream, ready)) return;
    for (int i = 0; i < 2; ++i) {
      if (!ready[i]) continue;
      const auto count = ::recv(fds[i], buffer, static_cast<int>(sizeof buffer), 0);
      if (count <= 0) return;
      // 1 - i picks the opposite socket. The explicit count keeps NUL bytes, which tunnelled data
      // may contain.
      LoopbackServer::sendAll(fds[1 - i], std::string(buffer, static_cast<std::size_t>(count)));
    }
  }
}

std::string basicAuthorization(const std::string& pair) {
  return "Basic " + platform::base64Encode(std::vector<std::uint8_t>(pair.begin(), pair.end()));
}

}  // namespace

// No expected authorization means that serve accepts every request.
ForwardProxy::ForwardProxy() : ForwardProxy(std::nullopt) {}

ForwardProxy::ForwardProxy(std::string user, std::string password)
    : ForwardProxy(basicAuthorization(user + ":" + password)) {}

// The server starts last, once what it checks is known.
ForwardProxy::ForwardProxy(std::optional<std::string> expectedAuthorization)
    : expectedAuthorization_(std::move(expectedAuthorization)),
      server_(std::make_unique<LoopbackServer>([this](int fd) { serve(fd); }, LoopbackServer::Clients::Many)) {}

// Returns a copy made under the lock, so the caller can examine it while serve goes on adding
// entries.
std::vector<ForwardProxy::Seen> ForwardProxy::requests() const {
  std::lock_guard lock(guard_);
  return log_;
}

void ForwardProxy::serve(int fd) {
  const auto client = plainChannel(fd);
  std::string rest;
  while (const auto head = client->readHead(rest)) {
    auto request = parseRequestHead(*head);
    if (!request) return;
    if (request->target.starts_with("/"))
      request->target = "http://" + request->header("Host").value_or("") + request->target;
    const bool authorized =
        !expectedAuthorization_ || request->header("Proxy-Authorization") == *expectedAuthorization_;
    {
      // Refused requests are logged too. The block releases the lock before any network traffic,
      // which could otherwise hold up requests().
      std::lock_guard lock(guard_);
      log_.push_back({request->method, request->target, authorized});
    }
    if (!authorized) {
      client->write(
          "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"test proxy\"\r\n"
          "Content-Length: 0\r\n\r\n");
      continue;
    }
    const int upstream = LoopbackServer::connectTo(portOf(request->target));
    if (upstream < 0) {
      client->write("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
      return;
    }
    if (request->method == "CONNECT") {
      client->write("HTTP/1.1 200 Connection established\r\n\r\n");
      // Bytes that arrived together with the CONNECT head already belong to the tunnel and would
      // be lost if relay started without them.
      LoopbackServer::sendAll(upstream, rest);
    } else {
      // The origin server gets the origin form, and no proxy headers.
      const std::string path = request->target.substr(request->target.find('/', 7));
      std::string forwarded = request->method + " " + path + " HTTP/1.1\r\n";
      for (const auto& [name, value] : request->headers) {
        if (name.starts_with("Proxy-") || name == "Connection") continue;
        forwarded += name + ": " + value + "\r\n";
      }
      // Asking the origin to close gives relay its end: it stops when the upstream socket reports
      // no more data.
      LoopbackServer::sendAll(upstream, forwarded + "Connection: close\r\n\r\n" + rest);
      sockets::shutdownWrite(upstream);
    }
    relay(fd, upstream);
    sockets::close(upstream);
    return;
  }
}

}  // namespace testing_support
