// What the progress bars cost a cold run: 200 files of 100 kB through the
// cache with the refresh logger drawing on a pseudo-terminal, against the
// same downloads with no logger, in turns in one run. Prints the ratio of
// the sums, the median of the turns' ratios and the display thread's share
// of one core.

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "dirizada/cache/file_cache.h"
#include "dirizada/cache/loggers/progress_bar_refresh_display.h"
#include "dirizada/cache/loggers/refresh_logger.h"
#include "dirizada/cache/loggers/text_writer.h"
#include "platform/byte_stream.h"
#include "platform/clock.h"
#include "support/http_test_server.h"
#include "support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace dirizada::cache;

// A terminal nobody looks at: its output is read and dropped.
struct DrainedTerminal {
  DrainedTerminal() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master);
    unlockpt(master);
    slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    drainer = std::thread([this] {
      char buffer[65536];
      while (read(master, buffer, sizeof buffer) > 0) {
      }
    });
  }
  ~DrainedTerminal() {
    close(slave);
    drainer.join();
    close(master);
  }
  int master = -1, slave = -1;
  std::thread drainer;
};

// CPU seconds of the thread of this process whose name begins with `name`
// (the kernel keeps 15 bytes of it), from its run time in nanoseconds; -1
// when there is no such thread.
double threadCpuSeconds(const std::string& name) {
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string threadName;
    std::getline(comm, threadName);
    if (threadName.empty() || !name.starts_with(threadName)) continue;
    std::ifstream schedstat(task.path() / "schedstat");
    double nanoseconds = 0;
    schedstat >> nanoseconds;
    return nanoseconds / 1e9;
  }
  return -1;
}

struct Run {
  double seconds = 0;
  double displayCpu = 0;
};

Run download(const testing_support::HttpTestServer& server, const std::filesystem::path& cacheDir, int round,
             const std::shared_ptr<loggers::RefreshLogger>& logger) {
  std::filesystem::remove_all(cacheDir);
  FileCache cache = FileCache::apply(cacheDir);
  if (logger) cache = cache.withLogger(logger);
  cache.cachePolicies = {CachePolicy::FetchMissing};
  cache.checksums = {std::nullopt};
  cache.credentials = {};
  std::vector<dirizada::util::Task<FileCache::FileResult::Result>> fetches;
  for (int i = 0; i < 200; ++i) {
    const std::string path = "/r" + std::to_string(round) + "/org/example/lib-" + std::to_string(i) + "/1.0/lib.jar";
    fetches.push_back(cache.file(dirizada::util::Artifact::apply(server.url(path))).computation());
  }
  const auto start = Clock::now();
  if (logger) logger->init();
  const auto results = dirizada::util::gather(fetches).unsafeRun(cache.ec());
  const auto fetched = Clock::now();
  Run run;
  if (logger) {
    run.displayCpu = threadCpuSeconds("dirizada-progress-bars-thread-1");
    if (run.displayCpu < 0) {
      std::fprintf(stderr, "no display thread\n");
      std::exit(1);
    }
  }
  // The display thread must be read before stop ends it; the reading is
  // the benchmark's own work and stays out of the drawn side's time.
  const auto stopping = Clock::now();
  if (logger) logger->stop();
  run.seconds = std::chrono::duration<double>(fetched - start + (Clock::now() - stopping)).count();
  for (const auto& result : results) {
    if (result.isLeft()) {
      std::fprintf(stderr, "%s\n", result.left()->description().c_str());
      std::exit(1);
    }
  }
  return run;
}

}  // namespace

int main() {
  const std::string body(100 * 1000, 's');
  testing_support::HttpTestServer server(
      [&](const testing_support::HttpRequest&) { return testing_support::HttpReply::ok(body); });
  testing_support::TempDir dir;
  DrainedTerminal terminal;
  auto writer = std::make_shared<loggers::TextWriter>(std::make_shared<platform::FdOutputStream>(terminal.slave));
  constexpr int kRounds = 60;
  double plain = 0, drawn = 0, displayCpu = 0;
  std::vector<double> turnRatios;
  for (int round = 0; round < kRounds; ++round) {
    // In turns, so that neither side profits from a warmer system, and
    // each side first every other turn, so that neither profits from the
    // other's leftovers.
    const auto plainRun = [&] { return download(server, dir / "plain", 2 * round, nullptr).seconds; };
    const auto drawnRun = [&] {
      auto display = std::make_shared<loggers::ProgressBarRefreshDisplay>([] {}, [] {}, platform::Clock::system(),
                                                                          [] { return 120; });
      auto logger = std::make_shared<loggers::RefreshLogger>(writer, display, false, false, platform::Clock::system());
      return download(server, dir / "drawn", 2 * round + 1, logger);
    };
    double plainSeconds = 0;
    Run run;
    if (round % 2 == 0) {
      plainSeconds = plainRun();
      run = drawnRun();
    } else {
      run = drawnRun();
      plainSeconds = plainRun();
    }
    plain += plainSeconds;
    drawn += run.seconds;
    displayCpu += run.displayCpu;
    turnRatios.push_back(run.seconds / plainSeconds);
  }
  // On a shared machine one slow turn moves the ratio of the sums by
  // several percent; the median of the turns' own ratios holds.
  std::sort(turnRatios.begin(), turnRatios.end());
  std::printf(
      "200 files of 100 kB, %d rounds: no logger %.3f s, progress bars on a pty %.3f s, ratio %.3f, "
      "median of the turns' ratios %.3f (target at most 1.02)\n",
      kRounds, plain / kRounds, drawn / kRounds, drawn / plain, turnRatios[turnRatios.size() / 2]);
  std::printf("display thread: %.3f s of CPU over %.3f s, %.2f%% of one core (target under 2%%)\n", displayCpu, drawn,
              100 * displayCpu / drawn);
  return 0;
}
