// Loopback TCP over Winsock, and the owner check through the system's TCP
// table, which names the process owning each socket.

#include <winsock2.h>
#include <ws2tcpip.h>
// After Winsock, which must come before windows.h.
#include <iphlpapi.h>

#include <vector>

#include "platform/failure.h"
#include "platform/net.h"
#include "platform/process.h"
#include "platform/wide_windows.h"

namespace platform {
namespace {

void startWinsock() {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  if (!started) throw ioFailure("Cannot start Winsock");
}

// Socket handles fit the descriptor field: Windows keeps the significant
// bits of every kernel handle within 32 (for 32-bit peers), and an invalid
// socket becomes -1.
SOCKET socketOf(int fd) { return static_cast<SOCKET>(static_cast<unsigned int>(fd)); }

int portOf(SOCKET socket, bool peer) {
  sockaddr_in address{};
  int length = sizeof address;
  int result = peer ? ::getpeername(socket, reinterpret_cast<sockaddr*>(&address), &length)
                    : ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
  return result == 0 ? ntohs(address.sin_port) : -1;
}

std::string socketError() { return windows::errorText(static_cast<DWORD>(WSAGetLastError())); }

}  // namespace

std::shared_ptr<TcpConnection> TcpConnection::connectLoopback(int port) {
  if (port < 0 || port > 65535) {
    throw Failure(kIllegalArgumentException, "port out of range:" + std::to_string(port));
  }
  startWinsock();
  // Children never inherit it: only the standard handles reach them.
  SOCKET socket = WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  if (socket == INVALID_SOCKET) throw ioFailure("socket: " + socketError());
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    const std::string reason = socketError();
    ::closesocket(socket);
    throw Failure("java.net.ConnectException", reason);
  }
  return std::shared_ptr<TcpConnection>(
      new TcpConnection(static_cast<int>(socket), portOf(socket, false), portOf(socket, true)));
}

std::size_t TcpConnection::available() {
  u_long ready = 0;
  if (fd_ < 0 || ::ioctlsocket(socketOf(fd_), FIONREAD, &ready) != 0) throw ioFailure("Socket closed");
  return ready;
}

std::ptrdiff_t TcpConnection::read(char* buffer, std::size_t size) {
  if (size == 0) return 0;
  const int wanted = size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(size);
  const int count = ::recv(socketOf(fd_), buffer, wanted, 0);
  if (count < 0) throw ioFailure("Socket read failed: " + socketError());
  return count == 0 ? -1 : count;
}

void TcpConnection::write(const char* data, std::size_t size) {
  while (size > 0) {
    const int chunk = size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(size);
    const int count = ::send(socketOf(fd_), data, chunk, 0);
    if (count < 0) throw ioFailure("Socket write failed: " + socketError());
    data += count;
    size -= static_cast<std::size_t>(count);
  }
}

void TcpConnection::shutdown() {
  if (fd_ >= 0) ::shutdown(socketOf(fd_), SD_BOTH);
}

void TcpConnection::close() {
  if (fd_ >= 0) ::closesocket(socketOf(fd_));
  fd_ = -1;
}

namespace {

std::vector<MIB_TCPROW_OWNER_PID> tcpTable() {
  std::vector<unsigned char> buffer;
  DWORD size = 0;
  DWORD status = ERROR_INSUFFICIENT_BUFFER;
  // The table may grow between asking its size and reading it.
  while (status == ERROR_INSUFFICIENT_BUFFER) {
    buffer.resize(size);
    status = GetExtendedTcpTable(buffer.empty() ? nullptr : buffer.data(), &size, FALSE, AF_INET,
                                 TCP_TABLE_OWNER_PID_ALL, 0);
  }
  if (status != NO_ERROR) return {};
  const auto* table = reinterpret_cast<const MIB_TCPTABLE_OWNER_PID*>(buffer.data());
  return {table->table, table->table + table->dwNumEntries};
}

int portOf(DWORD networkOrder) { return ntohs(static_cast<u_short>(networkOrder)); }

bool isLoopbackOrAny(DWORD networkOrderAddress, bool allowAny) {
  const std::uint32_t address = ntohl(networkOrderAddress);
  return address >> 24 == 127 || (allowAny && address == 0);
}

// The process owning the accepting end of our connection, or else the
// listener on the remote port.
std::optional<DWORD> owningProcess(int localPort, int remotePort) {
  const std::vector<MIB_TCPROW_OWNER_PID> rows = tcpTable();
  for (const auto& row : rows) {
    if (row.dwState == MIB_TCP_STATE_ESTAB && isLoopbackOrAny(row.dwLocalAddr, true) &&
        isLoopbackOrAny(row.dwRemoteAddr, false) && portOf(row.dwLocalPort) == remotePort &&
        portOf(row.dwRemotePort) == localPort) {
      return row.dwOwningPid;
    }
  }
  for (const auto& row : rows) {
    if (row.dwState == MIB_TCP_STATE_LISTEN && isLoopbackOrAny(row.dwLocalAddr, true) &&
        portOf(row.dwLocalPort) == remotePort) {
      return row.dwOwningPid;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> loopbackPeerOwnerOf(int localPort, int remotePort) {
  const std::optional<DWORD> pid = owningProcess(localPort, remotePort);
  if (!pid) return std::nullopt;
  if (*pid == GetCurrentProcessId()) return currentUserId();
  // A process of another user that we may not open stays unknown, and so refused.
  windows::OwnedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, *pid));
  if (!process.valid()) return std::nullopt;
  std::string owner = windows::processUserSid(process.get());
  if (owner.empty()) return std::nullopt;
  return owner;
}

}  // namespace platform
