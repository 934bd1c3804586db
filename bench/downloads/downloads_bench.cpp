// Downloads through the cache against curl, from the same loopback server:
// 200 files of 100 kB with the default 6 threads against curl --parallel
// with at most 6 transfers, and one 1 GiB file against curl -o, with the
// peak memory of the process that fetched it. Prints each figure as a ratio.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dirizada/cache/file_cache.h"
#include "platform/process.h"
#include "support/http_test_server.h"
#include "support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

int run(std::vector<std::string> command) {
  platform::ProcessSpec spec;
  spec.command = std::move(command);
  spec.stdOut = platform::Redirect::null();
  spec.stdErr = platform::Redirect::null();
  return platform::Process::start(spec)->waitFor();
}

long peakChildKilobytes() {
  struct rusage usage {};
  getrusage(RUSAGE_CHILDREN, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  // "small" measures only the 200 files.
  const bool smallOnly = argc > 1 && std::string(argv[1]) == "small";
  constexpr int kFiles = 200;
  const std::string small(100 * 1000, 's');
  const std::string mebibyte(1 << 20, 'b');
  testing_support::HttpTestServer server([&](const testing_support::HttpRequest& request) {
    if (request.target.starts_with("/big")) {
      testing_support::HttpReply reply = testing_support::HttpReply::ok(mebibyte);
      reply.repeatBody = 1024;
      return reply;
    }
    return testing_support::HttpReply::ok(small);
  });
  testing_support::TempDir dir;

  // 200 small files, ours with the default pool and curl in turns (a warming
  // machine favours whichever side runs last); the best round of each counts.
  constexpr int kRounds = 5;
  dirizada::cache::FileCache cache = dirizada::cache::FileCache::apply(dir / "cache");
  cache.cachePolicies = {dirizada::cache::CachePolicy::FetchMissing};
  cache.checksums = {std::nullopt};
  cache.credentials = {};
  double ours = 1e9;
  double theirs = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    const std::string prefix = "/small/" + std::to_string(round) + "/";
    std::vector<dirizada::util::Task<dirizada::cache::FileCache::FileResult::Result>> fetches;
    for (int i = 0; i < kFiles; ++i) {
      fetches.push_back(
          cache.file(dirizada::util::Artifact::apply(server.url(prefix + std::to_string(i) + ".jar"))).computation());
    }
    auto start = Clock::now();
    const auto results = dirizada::util::gather(fetches).unsafeRun(cache.ec());
    ours = std::min(ours, seconds(start));
    for (const auto& result : results) {
      if (result.isLeft()) {
        std::fprintf(stderr, "%s\n", result.left()->description().c_str());
        return 1;
      }
    }
    std::string config;
    for (int i = 0; i < kFiles; ++i) {
      config += "url = \"" + server.url(prefix + "curl-" + std::to_string(i) + ".jar") + "\"\noutput = \"" +
                dir.file("curl" + prefix + std::to_string(i) + ".jar") + "\"\n";
    }
    dir.write("curl.config", config);
    std::filesystem::create_directories(dir / ("curl" + prefix));
    start = Clock::now();
    if (run({"curl", "-s", "--parallel", "--parallel-max", "6", "-K", dir.file("curl.config")}) != 0) return 1;
    theirs = std::min(theirs, seconds(start));
  }
  std::printf("200 files of 100 kB: %.3f s, curl --parallel %.3f s, ratio %.2f (target at most 1.0)\n", ours, theirs,
              ours / theirs);

  if (smallOnly) return 0;

  // One 1 GiB file, each side in a process of its own.
  auto start = Clock::now();
  if (run({BROD_DOWNLOADS_BENCH_FETCH, dir.file("cache"), server.url("/big.bin")}) != 0) return 1;
  const double oursBig = seconds(start);
  const long oursPeak = peakChildKilobytes();
  std::filesystem::remove_all(dir / "cache");
  start = Clock::now();
  if (run({"curl", "-s", "-o", dir.file("big.bin"), server.url("/big-curl.bin")}) != 0) return 1;
  const double theirsBig = seconds(start);
  std::printf("1 GiB file: %.0f MB/s, curl -o %.0f MB/s, ratio %.2f (target at least 0.9)\n", 1073.741824 / oursBig,
              1073.741824 / theirsBig, theirsBig / oursBig);
  std::printf("1 GiB file: peak RSS %.1f MiB (target at most 32 MiB)\n", static_cast<double>(oursPeak) / 1024);
  return 0;
}
