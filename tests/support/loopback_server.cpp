/*
 * Runs test scripts against real loopback sockets, on ports picked by the system. The constructor
 * binds and listens before starting the accept thread, so a client can connect as soon as it
 * returns. With one client that thread runs the script itself; with many it starts a thread per
 * connection, and guard_ covers the descriptor lists these share with the destructor.
 */
#include "support/loopback_server.h"

#include <algorithm>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "support/sockets.h"

namespace testing_support {

namespace {

// A socket bound to a port of 127.0.0.1 the system picks, and that port.
std::pair<int, int> boundToLoopback() {
  const int fd = sockets::open();
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port is still 0 here, which asks for a free one; getsockname then reads back the choice.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("cannot bind on loopback");
  }
  return {fd, ntohs(address.sin_port)};
}

}  // namespace

RefusingPort::RefusingPort() { std::tie(socket_, port_) = boundToLoopback(); }

RefusingPort::~RefusingPort() { sockets::close(socket_); }

LoopbackServer::LoopbackServer(Script script, Clients clients) {
  std::tie(listener_, port_) = boundToLoopback();
  if (::listen(listener_, 64) != 0) throw std::runtime_error("cannot listen on loopback");
  if (clients == Clients::Many) {
    // Stored before the thread starts, since all client threads call this one copy.
    script_ = std::move(script);
    thread_ = std::thread([this] { acceptMany(); });
    return;
  }
  thread_ = std::thread([this, script = std::move(script)] {
    int fd = sockets::accept(listener_);
    if (fd < 0) return;
    script(fd);
    sockets::close(fd);
  });
}

void LoopbackServer::acceptMany() {
  for (;;) {
    const int fd = sockets::accept(listener_);
    if (fd < 0) return;
    std::lock_guard lock(guard_);
    openFds_.push_back(fd);
    clients_.emplace_back([this, fd] {
      script_(fd);
      std::lock_guard inner(guard_);
      std::erase(openFds_, fd);
      // A descriptor listed in closedFds_ was already dealt with by the destructor. Closing it
      // again could hit an unrelated socket that has since been given the same number.
      if (std::erase(closedFds_, fd) == 0) sockets::close(fd);
    });
  }
}

// Order matters: the accept thread must end first so that clients_ stops growing, then waiting
// scripts are woken. The lock is released before the joins because each client thread takes it to
// finish.
LoopbackServer::~LoopbackServer() {
  sockets::stopListening(listener_);
  join();
  {
    // Wakes scripts still waiting on a client that never closed.
    std::lock_guard lock(guard_);
    for (const int fd : openFds_) {
      if (sockets::wakeReader(fd)) closedFds_.push_back(fd);
    }
  }
  for (std::thread& client : clients_) client.join();
  sockets::closeListener(listener_);
}

void LoopbackServer::join() {
  if (thread_.joinable()) thread_.join();
}

void LoopbackServer::sendAll(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const auto count = sockets::send(fd, bytes.data() + sent, bytes.size() - sent);
    // Gives up silently when the peer is gone; the script is not told.
    if (count <= 0) return;
    sent += static_cast<std::size_t>(count);
  }
}

std::string LoopbackServer::receive(int fd, std::size_t size) {
  std::string bytes(size, '\0');
  std::size_t got = 0;
  while (got < size) {
    const auto count = ::recv(fd, bytes.data() + got, static_cast<int>(size - got), 0);
    if (count <= 0) break;
    got += static_cast<std::size_t>(count);
  }
  bytes.resize(got);
  return bytes;
}

// The caller owns the returned descriptor and must close it.
int LoopbackServer::connectTo(int port) {
  const int fd = sockets::open();
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    sockets::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace testing_support
