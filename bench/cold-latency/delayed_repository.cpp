// The repository of bench/cold-latency.sh: Debian's Maven repository served
// over loopback HTTP as a published one (files and their SHA-1), each answer
// after a set wait, as a repository tens of milliseconds away gives it.
//   delayed_repository [WAIT_MS [TRACE_FILE]]
// Prints its URL; then, for each line read on standard input, a line about
// the requests answered since the last: their number, and the milliseconds
// from the first request to the last answer during which no request was in
// flight, the time the client left the server idle. Ends with standard input.
// With a trace file, appends a line per answer to it: the ms of its request
// and of its answer on the steady clock, and the path asked for.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "support/http_test_server.h"
#include "support/maven_tree_server.h"

namespace {

using Clock = std::chrono::steady_clock;

// Requests in flight over time, from the first request after a reset.
class Occupancy {
 public:
  void started() {
    std::lock_guard lock(mutex_);
    const Clock::time_point now = Clock::now();
    if (inFlight_ == 0 && lastAnswer_) idle_ += now - *lastAnswer_;
    ++inFlight_;
  }
  void answered() {
    std::lock_guard lock(mutex_);
    ++answered_;
    if (--inFlight_ == 0) lastAnswer_ = Clock::now();
  }
  /// "COUNT IDLE_MS", and a fresh start.
  std::string take() {
    std::lock_guard lock(mutex_);
    const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(idle_).count();
    const std::string line = std::to_string(answered_) + " " + std::to_string(idle);
    answered_ = 0;
    idle_ = Clock::duration::zero();
    lastAnswer_.reset();
    return line;
  }

 private:
  std::mutex mutex_;
  long answered_ = 0;
  int inFlight_ = 0;
  Clock::duration idle_{};
  std::optional<Clock::time_point> lastAnswer_;
};

}  // namespace

int main(int argc, char** argv) {
  const std::chrono::milliseconds wait(argc > 1 ? std::atol(argv[1]) : 50);
  const auto tree = testing_support::mavenTreeHandler(testing_support::kSystemMavenRepository);
  Occupancy occupancy;
  std::mutex traceMutex;
  std::FILE* trace = argc > 2 ? std::fopen(argv[2], "a") : nullptr;
  const auto millis = [] { return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count(); };
  testing_support::HttpTestServer server([&](const testing_support::HttpRequest& request) {
    occupancy.started();
    const double start = millis();
    std::this_thread::sleep_for(wait);
    testing_support::HttpReply reply = tree(request);
    occupancy.answered();
    if (trace) {
      std::lock_guard lock(traceMutex);
      std::fprintf(trace, "%.1f %.1f %s\n", start, millis(), request.target.c_str());
      std::fflush(trace);
    }
    return reply;
  });
  std::printf("%s\n", server.url("").c_str());
  std::fflush(stdout);
  for (std::string line; std::getline(std::cin, line);) {
    std::printf("%s\n", occupancy.take().c_str());
    std::fflush(stdout);
  }
  return 0;
}
