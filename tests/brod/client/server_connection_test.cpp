/*
 * Runs ServerLauncher::runWithConnection over real loopback sockets, with a scripted server in the
 * daemon's place and memory streams as the standard streams. A server script first takes the init
 * data, then sends frames of output that end, in a normal run, with an exit code. The tests check
 * how frames are decoded, how they are gathered into writes, and how standard input, failing
 * streams and failing client logic affect the end of a run.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "brod/client/server_launcher.h"
#include "brod/relay/proxy_stream.h"
#include "platform/net.h"
#include "support/loopback_server.h"
#include "support/memory_streams.h"
#include "support/threads.h"
#include "support/wait_until.h"

namespace brod::client {
namespace {

using testing_support::aThreadIsNamed;
using testing_support::LoopbackServer;
using testing_support::MemoryInputStream;
using testing_support::MemoryOutputStream;

// The server scripts read exactly this many bytes before they go on, so that what they receive
// next is standard input.
constexpr std::string_view kInit = "INIT";

// Holds the streams of one run and its outcome. The streams are shared so that a test can read
// them, or feed the input, while the relay uses them. After run(), either code is set or failure
// holds the error's text.
struct Relay {
  std::shared_ptr<MemoryInputStream> in = std::make_shared<MemoryInputStream>();
  std::shared_ptr<MemoryOutputStream> out = std::make_shared<MemoryOutputStream>();
  std::shared_ptr<MemoryOutputStream> err = std::make_shared<MemoryOutputStream>();
  std::optional<std::int32_t> code;
  std::string failure;

  // Connects to the server, sends kInit as the init data and relays.
  void run(
      int port, const std::function<void()>& clientLogic = [] {}) {
    // Connecting lies outside the try, so a failed connect ends the test instead of passing for a
    // failure of the relay.
    auto socket = platform::TcpConnection::connectLoopback(port);
    try {
      code = ServerLauncher::runWithConnection(
          socket, {in, out, err}, [](platform::OutputStream& os) { os.write(kInit); }, clientLogic,
          ServerLauncher::connectionName(*socket));
    } catch (const platform::Failure& error) {
      failure = error.toString();
    }
    // Reached after success and after a caught failure alike; a server script that reads until the
    // connection closes depends on it.
    socket->close();
  }
};

std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int value : values) out.push_back(static_cast<char>(value));
  return out;
}

// One byte stream from the daemon and what the relay must make of it. A header of 0x01 to 0x7E
// announces that many bytes of stdout, and 0x7F is a heartbeat without payload. From 0x80 up, 256
// minus the header is the number of stderr bytes, so 0xFE announces two. Header 0 is followed by
// the exit code in one byte.
struct FrameCase {
  const char* name;
  std::string frames;
  std::string out;
  std::string err;
  std::optional<std::int32_t> code;  // none: the run fails for want of an exit code
};

class Frames : public ::testing::TestWithParam<FrameCase> {};

// Runs the frames once sent in one go and once byte by byte; the result must not depend on how the
// bytes are split on the way.
TEST_P(Frames, DecodeAsTheHeaderByteSays) {
  const FrameCase& c = GetParam();
  for (bool trickle : {false, true}) {
    LoopbackServer server([&](int fd) {
      // A mismatch returns from this lambda alone: the server then sends no frames, and the checks
      // after the run fail as well.
      ASSERT_EQ(LoopbackServer::receive(fd, kInit.size()), kInit);
      if (!trickle) {
        LoopbackServer::sendAll(fd, c.frames);
        return;
      }
      // One byte at a time: chunks arrive in short reads.
      for (char byte : c.frames) {
        // The count-and-character constructor keeps zero bytes, which the exit frames contain.
        LoopbackServer::sendAll(fd, std::string(1, byte));
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    });
    Relay relay;
    relay.run(server.port());
    EXPECT_EQ(relay.out->content(), c.out) << trickle;
    EXPECT_EQ(relay.err->content(), c.err) << trickle;
    EXPECT_EQ(relay.code, c.code) << trickle;
    EXPECT_EQ(relay.failure, c.code ? "" : "java.lang.Exception: Exit code not set on server exit") << trickle;
  }
}

// The largest payloads a header can announce: 256 - 0x80 = 128 bytes for stderr, and 0x7E = 126
// for stdout, as 0x7F is taken by the heartbeat.
const std::string k128(128, 'e');
const std::string k126(126, 'o');

// An end of stream counts differently by where it falls. After the zero header it gives exit code
// -1; before one, the run fails without a code. A chunk cut short, such as two bytes of an
// announced five, is not written even in part.
INSTANTIATE_TEST_SUITE_P(
    StreamRelay, Frames,
    ::testing::Values(FrameCase{"StdoutThenExit", bytes({0x01, 'A', 0x00, 0x00}), "A", "", 0},
                      FrameCase{"HeartbeatsSkipped", bytes({0x7F, 0x7F, 0x01, 'B', 0x00, 0x2A}), "B", "", 42},
                      FrameCase{"StderrOfOne", bytes({0xFF, 'C', 0x00, 0x01}), "", "C", 1},
                      FrameCase{"LongestStderr", bytes({0x80}) + k128 + bytes({0, 0}), "", k128, 0},
                      FrameCase{"LongestStdout", bytes({0x7E}) + k126 + bytes({0, 0}), k126, "", 0},
                      FrameCase{"RestartCode", bytes({0x00, 0x65}), "", "", 101},
                      FrameCase{"HighExitCodeIsUnsigned", bytes({0x00, 0xFF}), "", "", 255},
                      FrameCase{"NothingReadAfterTheExitCode", bytes({0x00, 0x03, 0x01, 'X'}), "", "", 3},
                      FrameCase{"EndWithoutExitCode", bytes({0x01, 'A'}), "A", "", std::nullopt},
                      FrameCase{"CutChunkIsDropped", bytes({0x05, 'A', 'B'}), "", "", std::nullopt},
                      FrameCase{"EndRightAfterTheZeroHeader", bytes({0x00}), "", "", -1},
                      FrameCase{"Interleaved", bytes({0x02, 'a', 'b', 0xFE, 'x', 'y', 0x01, 'c', 0x00, 0x07}), "abc",
                                "xy", 7}),
    [](const auto& info) { return std::string(info.param.name); });

// Both standard streams write into one journal, one entry per write.
struct Journal {
  std::mutex mutex;
  std::vector<std::string> writes;

  // Keeps a reference to the journal, so the journal has to outlive its streams.
  class Stream : public platform::OutputStream {
   public:
    Stream(Journal& journal, std::string name) : journal_(journal), name_(std::move(name)) {}
    void write(const char* data, std::size_t size) override {
      std::lock_guard guard(journal_.mutex);
      journal_.writes.push_back(name_ + ":" + std::string(data, size));
    }
    // Flushes leave no entry, so the length of the journal is the number of writes.
    void flush() override {}
    using platform::OutputStream::write;

   private:
    Journal& journal_;
    std::string name_;
  };

  // Copies under the lock, so the caller can walk the entries without holding it.
  std::vector<std::string> snapshot() {
    std::lock_guard guard(mutex);
    return writes;
  }
};

// The payload must be 1 to 126 bytes for stdout and 1 to 128 for stderr. An empty stdout payload
// would give header 0, the exit frame, and one of 127 bytes would read as a heartbeat. One byte of
// stderr gives 256 - 1 = 255.
std::string frame(char stream, const std::string& payload) {
  int header = stream == 'o' ? static_cast<int>(payload.size()) : 256 - static_cast<int>(payload.size());
  return bytes({header}) + payload;
}

TEST(StreamRelay, FramesArrivingTogetherAreWrittenTogetherInTheirOrderAcrossStreams) {
  std::string burst;
  std::string expectedOut;
  // Makes 1000 * 126 = 126000 bytes of stdout, with a heartbeat after every tenth chunk. Staying
  // below 250 writes therefore means more than four chunks to a write on average.
  for (int i = 0; i < 1000; ++i) {
    std::string chunk(126, static_cast<char>('a' + i % 26));
    burst += frame('o', chunk) + (i % 10 == 0 ? bytes({0x7F}) : "");
    expectedOut += chunk;
  }
  // The single "c" between stderr frames shows that gathering stops where the stream changes, as
  // moving it would alter the order the user sees.
  burst += frame('e', "x") + frame('o', "c") + frame('e', "y") + frame('e', "z") + bytes({0x00, 0x09});
  LoopbackServer server([&](int fd) {
    LoopbackServer::receive(fd, kInit.size());
    LoopbackServer::sendAll(fd, burst);
  });
  Journal journal;
  auto in = std::make_shared<MemoryInputStream>();
  auto socket = platform::TcpConnection::connectLoopback(server.port());
  std::int32_t code = ServerLauncher::runWithConnection(
      socket,
      {in, std::make_shared<Journal::Stream>(journal, "out"), std::make_shared<Journal::Stream>(journal, "err")},
      [](platform::OutputStream& os) { os.write(kInit); }, [] {}, ServerLauncher::connectionName(*socket));
  EXPECT_EQ(code, 9);

  std::vector<std::string> writes = journal.snapshot();
  // A thousand chunks in far fewer writes, none larger than the bound;
  // heartbeats do not split a run of stdout chunks, and nothing is lost.
  EXPECT_LT(writes.size(), 250u);
  std::string out;
  std::size_t next = 0;
  // Takes the leading run of stdout writes, which ends at "err:x"; the later "out:c" is left for
  // the check of the order.
  while (next < writes.size() && writes[next].rfind("out:", 0) == 0) {
    // The 4 is the length of the "out:" prefix, which is not part of the payload.
    EXPECT_LE(writes[next].size() - 4, relay::ProxyStream::kMaxGathered);
    out += writes[next++].substr(4);
  }
  EXPECT_EQ(out, expectedOut);
  std::vector<std::string> rest(writes.begin() + static_cast<std::ptrdiff_t>(next), writes.end());
  // "y" and "z" came in two frames but follow each other on one stream, so they share a write. "x"
  // stays apart because "c" lies between.
  EXPECT_THAT(rest, ::testing::ElementsAre("err:x", "out:c", "err:yz"));
}

TEST(StreamRelay, AChunkIsWrittenWithoutWaitingForTheNextFrame) {
  // Whether the daemon sends nothing more or only the start of the next
  // frame, what was received whole is written before the daemon goes on.
  for (std::string next : {std::string(), bytes({0x05, 'B'})}) {
    Relay relay;
    bool written = false;
    LoopbackServer server([&](int fd) {
      LoopbackServer::receive(fd, kInit.size());
      LoopbackServer::sendAll(fd, bytes({0x01, 'A'}) + next);
      // The rest is held back until "A" has come out. A relay that waited for the next whole frame
      // would leave this false.
      written = testing_support::waitUntil([&] { return relay.out->content() == "A"; });
      // In the second round the header 5 and "B" are already sent, so "CDEF" completes the payload
      // "BCDEF" before the exit frame.
      LoopbackServer::sendAll(fd, (next.empty() ? "" : "CDEF") + bytes({0x00, 0x00}));
    });
    relay.run(server.port());
    EXPECT_TRUE(written) << next.size();
    EXPECT_EQ(relay.out->content(), next.empty() ? "A" : "ABCDEF");
    EXPECT_EQ(relay.code, 0);
  }
}

// The relay has to read past the chunks it cannot write, or it would miss the exit code behind
// them.
TEST(StreamRelay, FailingStandardStreamsDoNotStopTheExitCode) {
  LoopbackServer server([](int fd) {
    LoopbackServer::receive(fd, kInit.size());
    LoopbackServer::sendAll(fd, bytes({0x01, 'A', 0xFF, 'B', 0x00, 0x05}));
  });
  Relay relay;
  relay.out->setFailing(true);
  relay.err->setFailing(true);
  relay.run(server.port());
  EXPECT_EQ(relay.code, 5);
}

TEST(StreamRelay, ForwardsStandardInputAndStopsReadingItWhenTheRunEnds) {
  LoopbackServer server([](int fd) {
    LoopbackServer::receive(fd, kInit.size());
    // Waits for five bytes, while "hel" is there before the run and "lo" is added by the client
    // logic. The exit code thus follows only once both parts have been forwarded.
    std::string typed = LoopbackServer::receive(fd, 5);
    LoopbackServer::sendAll(fd, bytes({static_cast<int>(typed.size())}) + typed + bytes({0x00, 0x00}));
  });
  Relay relay;
  relay.in->add("hel");
  relay.run(server.port(), [&] { relay.in->add("lo"); });
  EXPECT_EQ(relay.out->content(), "hello");
  EXPECT_EQ(relay.code, 0);

  // The next run's input stays unread once this run is over: the pump
  // thread has ended.
  EXPECT_FALSE(aThreadIsNamed("inPump-")) << "the input pump outlives the run";
  relay.in->add("next");
  // The four bytes of "next" are still there; a pump left running could have taken them.
  EXPECT_EQ(relay.in->available(), 4u);
}

TEST(StreamRelay, AFailingClientLogicEndsBothPumps) {
  // Sends no exit code, so the failure in the client logic is what has to end the run.
  LoopbackServer server([](int fd) { LoopbackServer::receive(fd, 1 << 20); });  // reads until closed
  Relay relay;
  relay.run(server.port(), [] { throw platform::Failure(platform::kException, "Force failure for testing: d"); });
  EXPECT_EQ(relay.failure, "java.lang.Exception: Force failure for testing: d");
}

TEST(StreamRelay, ConnectionNameShowsBothEnds) {
  LoopbackServer server([](int) {});
  auto socket = platform::TcpConnection::connectLoopback(server.port());
  EXPECT_EQ(ServerLauncher::connectionName(*socket),
            "BrodServerLauncher[/127.0.0.1:" + std::to_string(socket->localPort()) +
                " -> localhost/127.0.0.1:" + std::to_string(server.port()) + "]");
}

}  // namespace
}  // namespace brod::client
