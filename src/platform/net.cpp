// What a loopback connection is on every system; the sockets themselves are
// in each system's file.

#include "platform/net.h"

namespace platform {

TcpConnection::TcpConnection(int fd, int localPort, int remotePort)
    : fd_(fd), localPort_(localPort), remotePort_(remotePort) {}

TcpConnection::~TcpConnection() { close(); }

std::string TcpConnection::localAddress() const { return "/127.0.0.1:" + std::to_string(localPort_); }

std::string TcpConnection::remoteAddress() const { return "localhost/127.0.0.1:" + std::to_string(remotePort_); }

}  // namespace platform
