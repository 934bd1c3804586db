#pragma once
// A one-connection TCP server on 127.0.0.1 for tests: it accepts one client,
// hands the connection to a script on its own thread, and closes it after.

#include <functional>
#include <string>
#include <thread>

namespace brod::testing {

class LoopbackServer {
 public:
  /// The script gets the accepted socket's descriptor.
  using Script = std::function<void(int fd)>;
  explicit LoopbackServer(Script script);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return port_; }
  /// Waits until the script has run and the connection is closed.
  void join();

  /// Helpers for scripts.
  static void sendAll(int fd, const std::string& bytes);
  /// Reads exactly `size` bytes, or fewer when the peer closes.
  static std::string receive(int fd, std::size_t size);

 private:
  int listener_;
  int port_;
  std::thread thread_;
};

}  // namespace brod::testing
