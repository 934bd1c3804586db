// The owner check through the kernel's socket diagnostics: one exact lookup
// of the accepting socket instead of reading /proc/net/tcp{,6}, whose text
// the kernel builds by walking every hash bucket (milliseconds on a big
// machine, on every launcher run).

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "platform/net.h"

namespace platform {
namespace {

// The accepted end of our connection: local 127.0.0.1:remotePort, remote
// 127.0.0.1:localPort. None when the kernel cannot be asked or has no such socket.
std::optional<std::uint32_t> askKernel(int localPort, int remotePort) {
  int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
  if (fd < 0) return std::nullopt;
  struct Close {
    int fd;
    ~Close() { ::close(fd); }
  } close{fd};
  timeval timeout{1, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);

  struct {
    nlmsghdr header;
    inet_diag_req_v2 request;
  } message{};
  message.header.nlmsg_len = sizeof message;
  message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  message.header.nlmsg_flags = NLM_F_REQUEST;
  message.request.sdiag_family = AF_INET;
  message.request.sdiag_protocol = IPPROTO_TCP;
  message.request.idiag_states = ~0U;
  message.request.id.idiag_sport = htons(static_cast<std::uint16_t>(remotePort));
  message.request.id.idiag_dport = htons(static_cast<std::uint16_t>(localPort));
  message.request.id.idiag_src[0] = htonl(INADDR_LOOPBACK);
  message.request.id.idiag_dst[0] = htonl(INADDR_LOOPBACK);
  message.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
  message.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  if (::sendto(fd, &message, sizeof message, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) < 0) {
    return std::nullopt;
  }

  alignas(nlmsghdr) char buffer[8192];
  ssize_t length = ::recv(fd, buffer, sizeof buffer, 0);
  if (length < 0) return std::nullopt;
  auto* reply = reinterpret_cast<nlmsghdr*>(buffer);
  if (!NLMSG_OK(reply, static_cast<std::size_t>(length)) || reply->nlmsg_type != SOCK_DIAG_BY_FAMILY ||
      reply->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg))) {
    return std::nullopt;
  }
  inet_diag_msg diag;
  std::memcpy(&diag, NLMSG_DATA(reply), sizeof diag);
  return diag.idiag_uid;
}

}  // namespace

std::optional<std::string> loopbackPeerOwnerOf(int localPort, int remotePort) {
  std::optional<std::uint32_t> owner = askKernel(localPort, remotePort);
  if (!owner) owner = loopbackPeerOwner(systemSocketTable(), localPort, remotePort);
  if (!owner) return std::nullopt;
  return std::to_string(*owner);
}

}  // namespace platform
