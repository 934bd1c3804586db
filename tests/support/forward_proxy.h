#pragma once
// A forward HTTP proxy on 127.0.0.1 for tests. It demands Basic credentials
// with a 407 answer (unless made to ask none), then relays: absolute-form
// requests to their origin server, and CONNECT tunnels (for https) byte for
// byte. It logs what it got.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "support/loopback_server.h"

namespace testing_support {

class ForwardProxy {
 public:
  struct Seen {
    std::string method;
    /// The request target, made absolute with the Host header where a
    /// client sent the origin form (Wine's WinHTTP does to an HTTP proxy).
    std::string target;
    /// Whether it carried the credentials asked for (true when none are).
    bool authorized;
  };

  /// A proxy that asks for no credentials.
  ForwardProxy();
  ForwardProxy(std::string user, std::string password);
  int port() const { return server_->port(); }
  std::vector<Seen> requests() const;

 private:
  explicit ForwardProxy(std::optional<std::string> expectedAuthorization);
  void serve(int fd);

  std::optional<std::string> expectedAuthorization_;
  mutable std::mutex guard_;
  std::vector<Seen> log_;
  std::unique_ptr<LoopbackServer> server_;
};

}  // namespace testing_support
