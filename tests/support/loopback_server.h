#pragma once
// A TCP server on 127.0.0.1 for tests. It accepts one client, or every client
// until it is destroyed, hands each connection to a script on a thread of its
// own, and closes the connection when the script returns.

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class LoopbackServer {
 public:
  /// The script gets the accepted socket's descriptor.
  using Script = std::function<void(int fd)>;
  enum class Clients { One, Many };
  explicit LoopbackServer(Script script, Clients clients = Clients::One);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return port_; }
  /// Waits until the script has run and the connection is closed (one client).
  void join();

  /// Helpers for scripts.
  static void sendAll(int fd, const std::string& bytes);
  /// Reads exactly `size` bytes, or fewer when the peer closes.
  static std::string receive(int fd, std::size_t size);
  /// A client socket connected to 127.0.0.1:port, or -1.
  static int connectTo(int port);

 private:
  void acceptMany();

  Script script_;
  int listener_;
  int port_;
  std::thread thread_;
  std::mutex guard_;
  std::vector<std::thread> clients_;
  std::vector<int> openFds_;
  /// Connections the destructor closed to wake their scripts.
  std::vector<int> closedFds_;
};

/// A loopback port that refuses every connection while this lives: bound,
/// never listening. Unlike the port of a server that has closed, no other
/// process's server can take it in the meantime and answer instead.
class RefusingPort {
 public:
  RefusingPort();
  ~RefusingPort();
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;

  int port() const { return port_; }

 private:
  int socket_;
  int port_;
};

}  // namespace testing_support
