#pragma once
// The few calls on which BSD sockets and Winsock differ, for the test
// servers. A socket is an int on both: Windows keeps the significant bits of
// its handles within 32.

#include <cstddef>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
using socklen_t = int;
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace testing_support::sockets {

#ifdef _WIN32
/// A TCP socket that no child process inherits.
inline int open() {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  if (!started) return -1;
  return static_cast<int>(WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT));
}
inline int accept(int listener) { return static_cast<int>(::accept(static_cast<SOCKET>(listener), nullptr, nullptr)); }
inline void shutdown(int fd) { ::shutdown(static_cast<SOCKET>(fd), SD_BOTH); }
inline void shutdownWrite(int fd) { ::shutdown(static_cast<SOCKET>(fd), SD_SEND); }
/// Waits until either socket has bytes or has closed, setting `ready` for
/// each that has; false on an error.
inline bool waitEither(int a, int b, bool ready[2]) {
  WSAPOLLFD fds[2] = {{static_cast<SOCKET>(a), POLLRDNORM, 0}, {static_cast<SOCKET>(b), POLLRDNORM, 0}};
  if (WSAPoll(fds, 2, -1) < 0) return false;
  for (int i = 0; i < 2; ++i) ready[i] = (fds[i].revents & (POLLRDNORM | POLLHUP | POLLERR)) != 0;
  return true;
}
inline void close(int fd) { ::closesocket(static_cast<SOCKET>(fd)); }
/// Wakes a thread blocked reading a connection; true when that closed the
/// socket: a shut-down socket leaves a blocked Winsock read waiting.
inline bool wakeReader(int fd) {
  close(fd);
  return true;
}
/// Wakes a thread blocked in accept: on Windows only closing the listener does.
inline void stopListening(int listener) { close(listener); }
/// Closes a listener once its accepting thread has ended (stopListening did already).
inline void closeListener(int) {}
inline int send(int fd, const char* data, std::size_t size) {
  return ::send(static_cast<SOCKET>(fd), data, static_cast<int>(size), 0);
}
/// Sends each write at once, never waiting to gather it with the next one.
inline void sendAtOnce(int fd) {
  const BOOL noDelay = TRUE;
  ::setsockopt(static_cast<SOCKET>(fd), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay),
               sizeof noDelay);
}
#else
inline int open() { return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0); }
inline int accept(int listener) { return ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC); }
inline void shutdown(int fd) { ::shutdown(fd, SHUT_RDWR); }
inline void shutdownWrite(int fd) { ::shutdown(fd, SHUT_WR); }
/// Waits until either socket has bytes or has closed, setting `ready` for
/// each that has; false on an error.
inline bool waitEither(int a, int b, bool ready[2]) {
  pollfd fds[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
  if (::poll(fds, 2, -1) < 0) return false;
  for (int i = 0; i < 2; ++i) ready[i] = (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
  return true;
}
inline void close(int fd) { ::close(fd); }
/// Wakes a thread blocked reading a connection; true when that closed the socket.
inline bool wakeReader(int fd) {
  shutdown(fd);
  return false;
}
/// Wakes a thread blocked in accept, leaving the listener open.
inline void stopListening(int listener) { shutdown(listener); }
/// Closes a listener once its accepting thread has ended.
inline void closeListener(int listener) { close(listener); }
/// Without SIGPIPE when the peer has gone.
inline ssize_t send(int fd, const char* data, std::size_t size) { return ::send(fd, data, size, MSG_NOSIGNAL); }
/// Sends each write at once, never waiting to gather it with the next one.
inline void sendAtOnce(int fd) {
  const int noDelay = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
}
#endif

}  // namespace testing_support::sockets
