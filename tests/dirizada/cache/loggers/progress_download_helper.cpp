// Downloads a few files from a loopback server of its own through the file
// cache, with a refresh logger on standard error, for the terminal tests.
// Run as: CACHE-DIR MODE, MODE being "auto" (the logger this process would
// choose) or "stepped" (progress bars dated by a fixed clock, waiting for a
// line on standard input after each file so the test can follow the frames).

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "dirizada/cache/file_cache.h"
#include "dirizada/cache/internal/console_dim.h"
#include "dirizada/cache/loggers/progress_bar_refresh_display.h"
#include "dirizada/cache/loggers/refresh_logger.h"
#include "dirizada/cache/loggers/text_writer.h"
#include "fixed_clock.h"
#include "progress_files.h"
#include "support/http_test_server.h"

namespace {

using namespace dirizada::cache;

std::shared_ptr<loggers::RefreshLogger> steppedLogger(const platform::Clock& clock) {
  auto display = std::make_shared<loggers::ProgressBarRefreshDisplay>([] {}, [] {}, clock,
                                                                      [] { return internal::ConsoleDim::width(); });
  return std::make_shared<loggers::RefreshLogger>(loggers::TextWriter::standardError(), display, false, false, clock);
}

// The test types its go-aheads; they must not show among the frames.
void stopEcho() {
  struct termios modes {};
  if (tcgetattr(STDIN_FILENO, &modes) != 0) return;
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  tcsetattr(STDIN_FILENO, TCSANOW, &modes);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const bool stepped = std::string(argv[2]) == "stepped";
  if (stepped) stopEcho();
  testing_support::HttpTestServer server([](const testing_support::HttpRequest& request) {
    return testing_support::HttpReply::ok(testing_support::progressFileBody(request.target));
  });
  testing_support::FixedClock clock(1'700'000'000'000);
  std::shared_ptr<loggers::RefreshLogger> logger = stepped ? steppedLogger(clock) : loggers::RefreshLogger::create();
  FileCache cache = FileCache::apply(argv[1]).withLogger(logger);
  cache.cachePolicies = {CachePolicy::FetchMissing};
  cache.checksums = {std::nullopt};
  cache.credentials = {};
  logger->init();
  int status = 0;
  for (const std::string& path : testing_support::progressFilePaths()) {
    const auto result =
        cache.file(dirizada::util::Artifact::apply(server.url(path))).computation().unsafeRun(cache.ec());
    if (result.isLeft()) status = 1;
    if (stepped) {
      std::string line;
      std::getline(std::cin, line);
    }
  }
  logger->stop();
  return status;
}
