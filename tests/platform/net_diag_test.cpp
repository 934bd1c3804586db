/*
 * Looks up which user owns the accepting end of a loopback connection made by this process.
 */
#include <gtest/gtest.h>

#include "platform/net.h"
#include "platform/process.h"
#include "support/loopback_server.h"

namespace platform {
namespace {

TEST(LoopbackPeerOwnerOf, FindsTheAcceptingSocketOfOurConnection) {
  // The handler waits for one byte, keeping the accepted socket open until the lookup is done.
  testing_support::LoopbackServer server([](int fd) { testing_support::LoopbackServer::receive(fd, 1); });
  auto connection = TcpConnection::connectLoopback(server.port());
  EXPECT_EQ(loopbackPeerOwnerOf(connection->localPort(), connection->remotePort()), currentUserId());
  connection->write("x", 1);
  server.join();
}

}  // namespace
}  // namespace platform
