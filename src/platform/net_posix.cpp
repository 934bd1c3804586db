/*
 * Implements the loopback connection over POSIX sockets. connectLoopback opens and connects a
 * descriptor, then hands it to the object, which owns it from then on. close sets the field to -1,
 * which available, shutdown and a repeated close check before they use it.
 */
#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "platform/failure.h"
#include "platform/interrupted_posix.h"
#include "platform/net.h"

namespace platform {
namespace {

int portOf(int fd, bool peer) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  int result = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length)
                    : ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  // A port the system cannot tell becomes -1 and does not fail the connection.
  return result == 0 ? ntohs(address.sin_port) : -1;
}

}  // namespace

std::shared_ptr<TcpConnection> TcpConnection::connectLoopback(int port) {
  if (port < 0 || port > 65535) {
    throw Failure(kIllegalArgumentException, "port out of range:" + std::to_string(port));
  }
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw ioFailure(std::string("socket: ") + std::strerror(errno));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  while (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    if (errno == EINTR) continue;
    // Closing may change errno, so the reason for the failed connect is kept first.
    int saved = errno;
    ::close(fd);
    throw Failure("java.net.ConnectException", std::string(std::strerror(saved)));
  }
  // The constructor is private, so std::make_shared could not call it.
  return std::shared_ptr<TcpConnection>(new TcpConnection(fd, portOf(fd, false), portOf(fd, true)));
}

std::size_t TcpConnection::available() {
  int ready = 0;
  if (fd_ < 0 || ::ioctl(fd_, FIONREAD, &ready) != 0) throw ioFailure("Socket closed");
  return ready > 0 ? static_cast<std::size_t>(ready) : 0;
}

std::ptrdiff_t TcpConnection::read(char* buffer, std::size_t size) {
  // recv answers 0 once the peer has ended its side, which readSome turns into -1.
  return posix::readSome([&] { return ::recv(fd_, buffer, size, 0); }, size, "Socket read failed: ");
}

void TcpConnection::write(const char* data, std::size_t size) {
  // Without MSG_NOSIGNAL, sending to a peer that has closed would raise SIGPIPE, which by default
  // ends the process; with it, send fails with EPIPE, which is thrown below.
  const int error =
      posix::writeAll([this](const char* at, std::size_t n) { return ::send(fd_, at, n, MSG_NOSIGNAL); }, data, size);
  if (error != 0) throw ioFailure(std::string("Socket write failed: ") + std::strerror(error));
}

void TcpConnection::shutdown() {
  // The descriptor stays open, so its number cannot pass to another file while a woken thread is
  // still using it.
  if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

void TcpConnection::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace platform
