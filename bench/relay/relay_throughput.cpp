// Relay throughput: bytes per second from the JVM test daemon through a full
// client run (frames of at most 126 bytes, decoded and written to /dev/null),
// against the same daemon writing the same bytes unframed to a plain socket
// reader that also writes to /dev/null. Both are measured in this run; the
// figure that matters is their ratio.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>

#include "brod/client/brod_server_launcher.h"
#include "brod/client/client_init_data.h"
#include "brod/constants/out_files.h"
#include "platform/byte_stream.h"
#include "platform/failure.h"
#include "platform/fs.h"
#include "platform/net.h"
#include "support/jvm_daemon.h"

namespace {

using brod::client::BrodServerLauncher;
using Clock = std::chrono::steady_clock;

// 64 MiB, or 67,108,864 bytes. Both kinds of round ask the daemon for this same count, which is
// what makes their rates comparable.
constexpr std::size_t kBytes = 64u << 20;
constexpr int kRounds = 5;

// Can only use a daemon that is already up: the hook for launching one throws, so a round fails
// instead of timing a daemon's startup.
class RunningDaemonClient : public BrodServerLauncher {
 public:
  using BrodServerLauncher::BrodServerLauncher;
  std::shared_ptr<brod::client::LaunchedServer> initServer(const std::string&,
                                                           const brod::client::lock::Locks&) override {
    throw platform::Failure(platform::kIllegalStateException, "the benchmark's daemon is not running");
  }
};

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Bytes per second of one unframed transfer. The request is the init data a client sends, with the
// single argument plain=67108864. The clock starts once the connection is made, so connecting is
// not counted.
double plainSocketRound(int port, const std::shared_ptr<platform::OutputStream>& devNull) {
  auto socket = platform::TcpConnection::connectLoopback(port);
  brod::client::ClientInitData init{false, "bench", std::nullopt, {"plain=" + std::to_string(kBytes)}, {}, {}};
  auto start = Clock::now();
  init.write(*socket);
  std::vector<char> buffer(1 << 16);
  std::size_t total = 0;
  // Reads until the stream ends or fails, so the daemon has to end its side for the round to
  // finish.
  for (std::ptrdiff_t count; (count = socket->read(buffer.data(), buffer.size())) > 0;) {
    devNull->write(buffer.data(), static_cast<std::size_t>(count));
    total += static_cast<std::size_t>(count);
  }
  double seconds = secondsSince(start);
  // A transfer cut short would otherwise pass for a fast one.
  if (total != kBytes) throw platform::ioFailure("plain reader got " + std::to_string(total) + " bytes");
  return kBytes / seconds;
}

// Bytes per second of one whole client run. Unlike the plain round, the time includes everything
// run does before the first byte arrives and after the last.
double relayRound(const std::string& daemonDir, const std::shared_ptr<platform::InputStream>& noInput,
                  const std::shared_ptr<platform::OutputStream>& devNull) {
  BrodServerLauncher::Options options;
  options.streams = {noInput, devNull, devNull};
  options.args = {"outn=" + std::to_string(kBytes)};
  options.clientBrodVersion = "bench";
  RunningDaemonClient client(options);
  auto start = Clock::now();
  int code = client.run(daemonDir, std::nullopt, [](const std::string&) {});
  double seconds = secondsSince(start);
  if (code != 0) throw platform::ioFailure("relay run ended with " + std::to_string(code));
  return kBytes / seconds;
}

}  // namespace

int main() {
  std::random_device random;
  std::string root = (std::filesystem::temp_directory_path() / ("brod-bench-" + std::to_string(random()))).string();
  std::string daemonDir = root + "/out/brod-daemon";
  platform::createPrivateDirectories(daemonDir);
  auto daemon = testing_support::startTestDaemon(daemonDir);
  // Kept in a variable rather than returned from the handler, so that the cleanup below runs after
  // success and failure alike.
  int status = 0;
  int nullIn = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  int nullOut = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  try {
    if (!testing_support::waitForDaemonLock(daemonDir, *daemon, 30000))
      throw platform::ioFailure("daemon did not start");
    // Read only after the wait for the daemon's lock. The plain rounds connect to this port
    // themselves; the relay rounds are given just the daemon's directory.
    int port = std::stoi(platform::readFileNoFollow(daemonDir + "/socketPort"));
    auto noInput = std::make_shared<platform::FdInputStream>(nullIn);
    auto devNull = std::make_shared<platform::FdOutputStream>(nullOut);

    // Rounds alternate so that the daemon's JIT warms both paths alike; the
    // first round of each is warm-up and the best of the rest counts.
    double plain = 0;
    double relay = 0;
    // Runs kRounds + 1 times, so 6 rounds with round 0 left out and 5 counted.
    for (int round = 0; round <= kRounds; ++round) {
      double p = plainSocketRound(port, devNull);
      double r = relayRound(daemonDir, noInput, devNull);
      if (round > 0) {
        plain = std::max(plain, p);
        relay = std::max(relay, r);
      }
    }
    std::printf("relay throughput, %zu MiB per run, best of %d runs\n", kBytes >> 20, kRounds);
    // Rates are held in bytes per second: 64 MiB in half a second is 134,217,728, printed as
    // 128.0.
    std::printf("  through the client to /dev/null:  %8.1f MiB/s\n", relay / (1 << 20));
    std::printf("  plain socket reader (baseline):   %8.1f MiB/s\n", plain / (1 << 20));
    // 1.000 means the client keeps pace with the bare socket, and 0.500 that it takes twice as
    // long.
    std::printf("  ratio relay/plain:                %8.3f\n", relay / plain);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "relay_throughput: %s\n", failure.what());
    status = 1;
  }
  ::close(nullIn);
  ::close(nullOut);
  daemon->destroyForcibly();
  // Waits for the daemon to be gone before its directory is deleted beneath it.
  daemon->waitFor();
  std::error_code ignored;
  // With the error code overload a failed removal does not throw, and the status already set
  // stands.
  std::filesystem::remove_all(root, ignored);
  return status;
}
