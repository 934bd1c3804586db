/*
 * Tests loopback TCP connections and the lookup of the user who owns their other end. The
 * connection tests talk to a listener in the same process and cover the exchange, the address
 * texts and the failures. The lookup works on rows of the kernel's socket table: one test takes
 * them from the running system, another parses fixed text, where owners, states and address forms
 * can be chosen freely.
 */
#include "platform/net.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/failure.h"
#include "platform/process.h"
#include "support/loopback_server.h"

namespace platform {
namespace {

using testing_support::LoopbackServer;

TEST(TcpConnection, TalksToALoopbackListenerAndNamesBothEnds) {
  LoopbackServer server([](int fd) { LoopbackServer::sendAll(fd, LoopbackServer::receive(fd, 5) + "!"); });
  auto connection = TcpConnection::connectLoopback(server.port());
  connection->write("hello");
  char buffer[16];
  std::string reply;
  // TCP may deliver the six bytes in several pieces, so they are gathered. The assertion inside
  // ends the test if the stream closes early; without it a count of -1 would be appended as a huge
  // size.
  while (reply.size() < 6) {
    auto count = connection->read(buffer, sizeof buffer);
    ASSERT_GT(count, 0);
    reply.append(buffer, static_cast<std::size_t>(count));
  }
  EXPECT_EQ(reply, "hello!");
  // Once the handler has returned, the peer's end is closed and a read reports -1.
  EXPECT_EQ(connection->read(buffer, sizeof buffer), -1);
  EXPECT_EQ(connection->remoteAddress(), "localhost/127.0.0.1:" + std::to_string(server.port()));
  EXPECT_EQ(connection->localAddress(), "/127.0.0.1:" + std::to_string(connection->localPort()));
}

TEST(TcpConnection, WritingToAClosedPeerFailsWithoutSigpipe) {
  LoopbackServer server([](int) {});
  auto connection = TcpConnection::connectLoopback(server.port());
  // Waits until the handler has finished, so the writes below go to a peer that no longer reads.
  server.join();
  std::string chunk(65536, 'x');
  // The first writes may still succeed because the kernel buffers them, so up to 100 chunks of 64
  // KiB are sent until one fails. An unhandled SIGPIPE would kill the whole test process instead
  // of throwing.
  EXPECT_THROW(
      {
        for (int i = 0; i < 100; ++i) connection->write(chunk);
      },
      Failure);
}

TEST(TcpConnection, RefusedConnectionsAndBadPortsFail) {
  const testing_support::RefusingPort refusing;
  try {
    TcpConnection::connectLoopback(refusing.port());
    FAIL();
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.toString(), "java.net.ConnectException: Connection refused");
  }
  // Both numbers lie outside the 16-bit port range, one above and one below.
  EXPECT_THROW(TcpConnection::connectLoopback(70000), Failure);
  EXPECT_THROW(TcpConnection::connectLoopback(-1), Failure);
}

TEST(LoopbackPeerOwner, OurOwnListenerIsOurs) {
  // Holds the accepted socket open until the byte written at the end, so the system's table still
  // lists it during the lookup.
  LoopbackServer server([](int fd) { LoopbackServer::receive(fd, 1); });
  auto connection = TcpConnection::connectLoopback(server.port());
  auto owner = loopbackPeerOwner(systemSocketTable(), connection->localPort(), connection->remotePort());
  ASSERT_TRUE(owner);
  EXPECT_EQ(std::to_string(*owner), currentUserId());
  connection->write("x");
}

// Rows as the kernel prints them: 127.0.0.1:8080 listening (uid 1000), its
// accepted end towards local port 40000 (uid 1000), 10.0.0.5:9090 listening
// (uid 0), and in tcp6 ::1:8081 listening (uid 1001) and ::ffff:127.0.0.1:8082
// accepted towards 40001 (uid 1002).
constexpr std::string_view kTcp =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
    "   0: 0100007F:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 1 1 0 100 0 0 10 0\n"
    "   1: 0100007F:1F90 0100007F:9C40 01 00000000:00000000 00:00000000 00000000  1000        0 2 1 0 20 4 30 10 -1\n"
    "   2: 0500000A:2382 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 3 1 0 100 0 0 10 0\n"
    "   3: 0100007F:2382 0100007F:1234 06 00000000:00000000 03:00000A8B 00000000     0        0 0 3 0\n"
    "   4: 0100007F:1F90 0100007F:9C43 01 00000000:00000000";  // cut short: no owner column
constexpr std::string_view kTcp6 =
    "  sl  local_address                         remote_address                        st tx_queue rx_queue tr "
    "tm->when retrnsmt   uid  timeout inode\n"
    "   0: 00000000000000000000000001000000:1F91 00000000000000000000000000000000:0000 0A 00000000:00000000 "
    "00:00000000 00000000  1001        0 4 1 0 100 0 0 10 0\n"
    "   1: 0000000000000000FFFF00000100007F:1F92 0000000000000000FFFF00000100007F:9C41 01 00000000:00000000 "
    "00:00000000 00000000  1002        0 5 1 0 20 4 30 10 -1\n";

TEST(LoopbackPeerOwner, ReadsTheUidColumnOfBothTables) {
  auto rows = parseSocketTable(kTcp);
  auto rows6 = parseSocketTable(kTcp6);
  rows.insert(rows.end(), rows6.begin(), rows6.end());
  // Three rows remain from the first table and two from the second.
  ASSERT_EQ(rows.size(), 5u);  // neither the TIME_WAIT row nor the cut one

  struct Case {
    // Ports are seen from our side, so the accepted row has them swapped: its local port 1F90 is
    // our remote 8080, and its remote port 9C40 is our local 40000.
    int localPort;
    int remotePort;
    std::optional<std::uint32_t> owner;
  };
  const Case cases[] = {
      {40000, 8080, 1000},          // the accepted end of our connection
      {12345, 8080, 1000},          // no accepted end: the listener
      {40000, 8081, 1001},          // IPv6 loopback listener
      {40001, 8082, 1002},          // IPv4-mapped accepted end
      {40000, 9090, std::nullopt},  // listening, but not on loopback
      {40000, 9999, std::nullopt},  // nobody
  };
  for (const auto& c : cases) {
    EXPECT_EQ(loopbackPeerOwner(rows, c.localPort, c.remotePort), c.owner) << c.remotePort;
  }
}

}  // namespace
}  // namespace platform
