#pragma once
// Loopback TCP: a client connection that never raises SIGPIPE, and the check
// of which user owns the other end of such a connection.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_stream.h"

namespace platform {

class TcpConnection : public InputStream, public OutputStream {
 public:
  /// A plain blocking connect to 127.0.0.1 on the port, without a time limit.
  /// Throws an input/output Failure ("Connection refused", ...).
  static std::shared_ptr<TcpConnection> connectLoopback(int port);
  ~TcpConnection() override;
  TcpConnection(const TcpConnection&) = delete;
  TcpConnection& operator=(const TcpConnection&) = delete;

  std::size_t available() override;
  std::ptrdiff_t read(char* buffer, std::size_t size) override;
  void write(const char* data, std::size_t size) override;
  void flush() override {}
  using OutputStream::write;

  /// "/127.0.0.1:port" of this end.
  std::string localAddress() const;
  /// "localhost/127.0.0.1:port" of the other end.
  std::string remoteAddress() const;
  int localPort() const { return localPort_; }
  int remotePort() const { return remotePort_; }
  /// Ends both directions, waking any thread blocked in read or write.
  void shutdown();
  /// Closes the socket; failures are ignored. Safe to call twice.
  void close();

 private:
  TcpConnection(int fd, int localPort, int remotePort);
  int fd_;
  int localPort_;
  int remotePort_;
};

/// One row of /proc/net/tcp or /proc/net/tcp6.
struct SocketTableRow {
  bool loopbackOrAny = false;  // local address 127.0.0.0/8, ::1, mapped loopback or unspecified
  int localPort = 0;
  int remotePort = 0;
  bool listening = false;
  bool remoteLoopback = false;
  std::uint32_t uid = 0;
};

/// Parses the text of /proc/net/tcp or /proc/net/tcp6; unreadable rows are skipped.
std::vector<SocketTableRow> parseSocketTable(std::string_view text);
/// The user owning the accepting end of a loopback connection from our local
/// port to the remote port, or else of the loopback listener on the remote
/// port; none when neither is found.
std::optional<std::uint32_t> loopbackPeerOwner(const std::vector<SocketTableRow>& rows, int localPort, int remotePort);
/// The rows of the running system's TCP tables (IPv4 and IPv6).
std::vector<SocketTableRow> systemSocketTable();
/// The owner of the other end of a connection of this process to a
/// 127.0.0.1 port, as currentUserId() names users. On Linux, loopbackPeerOwner
/// asked from the kernel for the one socket (socket diagnostics), and from the
/// whole tables only when the kernel cannot answer that way; on Windows, the
/// user of the process that the TCP table names as the socket's owner.
std::optional<std::string> loopbackPeerOwnerOf(int localPort, int remotePort);

}  // namespace platform
