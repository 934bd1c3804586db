// The cache is shared with other processes, JVM tools among them: they and
// this program take turns on one file through its lock, and one downloads
// while the others follow.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "dirizada/cache/internal/blocking.h"
#include "dirizada/paths/cache_path.h"
#include "platform/process.h"
#include "support/http_test_server.h"
#include "support/temp_dir.h"

namespace dirizada::cache::internal {
namespace {

using testing_support::HttpReply;
using testing_support::HttpRequest;
using testing_support::HttpTestServer;

// Polls every 5 ms and looks for the file before checking the deadline, so a file that appears
// during the last sleep is still found. Returns false once the limit has passed.
bool waitFor(const std::filesystem::path& path, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!std::filesystem::exists(path)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TEST(SharedCache, TwoProcessesDownloadTheSameUrlOnce) {
  testing_support::TempDir dir;
  std::string body;
  // Counting lines make the text differ along its length, so a lost or repeated piece would break
  // the comparison at the end.
  for (int i = 0; body.size() < 300000; ++i) body += std::to_string(i) + "\n";
  std::atomic<int> gets = 0;
  HttpTestServer server([&](const HttpRequest& request) {
    HttpReply reply = HttpReply::ok(body);
    if (request.method == "GET") {
      ++gets;
      // Holding the body back for 300 ms gives the second process time to arrive while the first
      // is still downloading. Only GETs are delayed and counted; a HEAD may come from the process
      // that follows.
      reply.delayBeforeBody = std::chrono::milliseconds(300);
    }
    return reply;
  });
  const std::string url = server.url("/shared/big.jar");
  std::vector<std::shared_ptr<platform::Process>> helpers;
  for (int i = 0; i < 2; ++i) {
    platform::ProcessSpec spec;
    spec.command = {BROD_CACHE_DOWNLOAD_HELPER, dir.file("cache"), url};
    // Separate output files keep the two helpers' answers apart; the cache directory and the URL
    // are shared.
    spec.stdOut = platform::Redirect::file(dir.file("out-" + std::to_string(i)));
    helpers.push_back(platform::Process::start(spec));
  }
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(helpers[i]->waitFor(), 0) << dir.read("out-" + std::to_string(i));
    EXPECT_EQ(dir.read("out-" + std::to_string(i)), "ok\n");
  }
  // Both helpers reported "ok", yet the body was sent once: one of them took the file that the
  // other had downloaded.
  EXPECT_EQ(gets.load(), 1);
  const auto file = paths::CachePath::localFile(url, dir / "cache", std::nullopt, true);
  EXPECT_EQ(testing_support::readWhole(file), body);
}

TEST(SharedCache, AKilledDownloadIsResumedByTheNextRun) {
  testing_support::TempDir dir;
  std::string body;
  for (int i = 0; body.size() < 200000; ++i) body += std::to_string(i) + ",";
  // Cut to exactly 200000 bytes, the total that the Content-Range header below states.
  body.resize(200000);
  HttpTestServer server([&](const HttpRequest& request) {
    if (const auto range = request.header("Range")) {
      // Skips the six characters of "bytes="; stoul then stops at the dash, so "bytes=100000-"
      // gives 100000.
      const std::size_t from = std::stoul(range->substr(6));
      return HttpReply::withStatus(206)
          .withBody(body.substr(from))
          .header("Content-Range", "bytes " + std::to_string(from) + "-199999/200000");
    }
    HttpReply stalling = HttpReply::ok(body);
    // The first, rangeless answer stops halfway for two seconds, leaving time to kill the process
    // while its file is incomplete.
    stalling.pauseAfter = 100000;
    stalling.pause = std::chrono::milliseconds(2000);
    return stalling;
  });
  const std::string url = server.url("/killed/a.jar");
  const auto file = paths::CachePath::localFile(url, dir / "cache", std::nullopt, true);
  const auto part = paths::CachePath::temporaryFile(file);
  platform::ProcessSpec spec;
  spec.command = {BROD_CACHE_DOWNLOAD_HELPER, dir.file("cache"), url};
  spec.stdOut = platform::Redirect::null();
  const auto first = platform::Process::start(spec);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Counts a part file that does not exist yet as empty, where the overload without an error code
  // would throw.
  const auto partSize = [&] {
    std::error_code missing;
    const auto size = std::filesystem::file_size(part, missing);
    return missing ? 0 : size;
  };
  // Waits for 50000 bytes, well below the 100000 sent before the pause, so the process is killed
  // with some data on disk but not all.
  while (partSize() < 50000 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  first->destroyForcibly();
  // Only after the process has ended is the part file's size final and its file lock released by
  // the system.
  first->waitFor();
  ASSERT_FALSE(std::filesystem::exists(file));
  const auto kept = std::filesystem::file_size(part);
  ASSERT_GT(kept, 0u);

  EXPECT_EQ(platform::Process::start(spec)->waitFor(), 0);
  EXPECT_EQ(testing_support::readWhole(file), body);
  EXPECT_FALSE(std::filesystem::exists(part));
  // The second run asks from the first missing byte: with 100000 bytes kept, the header is
  // "bytes=100000-". A restart from zero would also produce the right file, so this is the check
  // that proves the resume.
  EXPECT_EQ(server.requests().back().header("Range"), "bytes=" + std::to_string(kept) + "-");
}

TEST(SharedCache, AJvmHoldingTheLockIsWaitedForAndNeverWrittenUnder) {
#ifdef _WIN32
  GTEST_SKIP() << "no JVM runs in the Windows build's tests";
#endif
  testing_support::TempDir dir;
  std::atomic<int> gets = 0;
  HttpTestServer server([&](const HttpRequest& request) {
    if (request.method == "GET") ++gets;
    return HttpReply::ok("written by the JVM");
  });
  const std::string url = server.url("/held/a.jar");
  const auto file = paths::CachePath::localFile(url, dir / "cache", std::nullopt, true);
  platform::ProcessSpec spec;
  // The arguments after the source file are the lock to take, the file that announces it is held,
  // the file to wait for, and the download's target.
  spec.command = {"java",
                  std::string(BROD_TEST_FIXTURES_DIR) + "/cache_lock/HoldCacheLock.java",
                  paths::CachePath::lockFile(file).string(),
                  dir.file("held"),
                  dir.file("release"),
                  file.string()};
  spec.stdErr = platform::Redirect::file(dir.file("jvm-stderr"));
  const auto jvm = platform::Process::start(spec);
  // Nothing of ours may start before the JVM has the lock. The limit is long because java first
  // has to compile the source file.
  ASSERT_TRUE(waitFor(dir / "held", std::chrono::seconds(60))) << dir.read("jvm-stderr");

  Downloader downloader;
  downloader.location = dir / "cache";
  downloader.artifact = util::Artifact::apply(url);
  downloader.clock = CacheClock([] { return std::int64_t{0}; });
  downloader.retryBackoffInitialDelay = Duration::ofMillis(5);
  std::atomic<bool> done = false;
  ArtifactErrorPtr outcome;
  std::thread ours([&] {
    // The last argument is true while the target is absent, so it turns false once the JVM has
    // written the file.
    outcome = Blocking(downloader).remote(file, url, true, {}, [&] { return !std::filesystem::exists(file); });
    done = true;
  });
  // Ours follows the held download (asking the server for its length) and
  // writes nothing while the JVM holds the lock.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Three requests show that our side keeps asking while it waits, not just once. The deadline
  // ends the loop if they never come, and the assertion after it reports that.
  while (server.requests().size() < 3 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_GE(server.requests().size(), 3u);
  for (const auto& request : server.requests()) EXPECT_EQ(request.method, "HEAD");
  EXPECT_FALSE(done.load());
  // No part file may appear while another process holds the lock, since both would then be writing
  // the same download.
  EXPECT_FALSE(std::filesystem::exists(paths::CachePath::temporaryFile(file)));
  dir.write("release", "");
  // The join also makes outcome readable here: it is a plain variable written by the other thread.
  ours.join();
  EXPECT_EQ(jvm->waitFor(), 0) << dir.read("jvm-stderr");
  EXPECT_EQ(outcome, nullptr);
  // Nothing was ever downloaded by our side, so the text compared below can only be the JVM's,
  // though the server would have sent the same words.
  EXPECT_EQ(gets.load(), 0);
  EXPECT_EQ(testing_support::readWhole(file), "written by the JVM");
}

}  // namespace
}  // namespace dirizada::cache::internal
