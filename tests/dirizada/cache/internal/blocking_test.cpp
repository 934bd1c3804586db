#include "dirizada/cache/internal/blocking.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "dirizada/cache/auxiliary_files.h"
#include "dirizada/cache/internal/download_companion.h"
#include "dirizada/paths/cache_path.h"
#include "platform/fs.h"
#include "platform/http.h"
#include "support/http_test_server.h"
#include "support/loopback_server.h"
#include "support/memory_streams.h"
#include "support/temp_dir.h"

namespace dirizada::cache::internal {
namespace {

using testing_support::HttpReply;
using testing_support::HttpRequest;
using testing_support::HttpTestServer;

class RecordingLogger : public CacheLogger {
 public:
  void downloadLength(const std::string&, std::int64_t total, std::int64_t already, bool watching) override {
    std::lock_guard lock(guard);
    lengths.push_back({total, already, watching});
  }
  void downloadedArtifact(const std::string&, bool success) override {
    std::lock_guard lock(guard);
    finished.push_back(success);
  }
  struct Length {
    std::int64_t total;
    std::int64_t already;
    bool watching;
  };
  std::mutex guard;
  std::vector<Length> lengths;
  std::vector<bool> finished;
};

std::string content(std::size_t size) {
  std::string text;
  for (int i = 0; text.size() < size; ++i) text += std::to_string(i) + ";";
  text.resize(size);
  return text;
}

class BlockingTransfer : public ::testing::Test {
 protected:
  BlockingTransfer() {
    downloader_.location = dir_ / "cache";
    downloader_.logger = logger_;
    downloader_.clock = CacheClock([] { return std::int64_t{1700000000000}; });
    downloader_.retryBackoffInitialDelay = Duration::ofMillis(1);
  }
  std::filesystem::path fileOf(const std::string& url) {
    return paths::CachePath::localFile(url, downloader_.location, std::nullopt, true);
  }
  ArtifactErrorPtr fetch(const std::string& url, bool isArtifactUrl = true) {
    downloader_.artifact = util::Artifact::apply(url);
    return Blocking(downloader_).remote(fileOf(url), url, isArtifactUrl, {}, [] { return true; });
  }

  testing_support::TempDir dir_;
  std::shared_ptr<RecordingLogger> logger_ = std::make_shared<RecordingLogger>();
  Downloader downloader_;
};

TEST_F(BlockingTransfer, CompleteDownloadMovesIntoPlace) {
  const std::string body = content(3000);
  HttpTestServer server([&](const HttpRequest&) {
    return HttpReply::ok(body)
        .header("Last-Modified", "Tue, 14 Nov 2023 22:13:20 GMT")
        .header("X-Checksum-SHA1", "abc");
  });
  const std::string url = server.url("/lib/a.jar");
  ASSERT_EQ(fetch(url), nullptr);
  const auto file = fileOf(url);
  EXPECT_EQ(testing_support::readWhole(file), body);
  EXPECT_FALSE(std::filesystem::exists(paths::CachePath::temporaryFile(file)));
  EXPECT_EQ(platform::modifiedMillis(file), 1700000000000);
  EXPECT_EQ(platform::modifiedMillis(Downloader::ttlFile(file)), 1700000000000);
  EXPECT_EQ(testing_support::readWhole(auxiliaryFile(file, "SHA-1")), "abc");
  ASSERT_EQ(logger_->lengths.size(), 1u);
  EXPECT_EQ(logger_->lengths[0].total, 3000);
  EXPECT_EQ(logger_->finished, std::vector<bool>{true});
}

TEST_F(BlockingTransfer, SideFilesOfAnEarlierCopyGoWithTheNewOne) {
  HttpTestServer server([](const HttpRequest&) { return HttpReply::ok("new"); });
  const std::string url = server.url("/lib/a.jar");
  const auto file = fileOf(url);
  const auto computed = auxiliaryFile(file, "SHA-1.computed");
  struct Case {
    const char* name;
    bool inPlace;
    bool fetchedBefore;
  };
  for (const Case& c : {Case{"replaced", true, false}, Case{"fetched before, deleted since", false, true}}) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(downloader_.location);
    std::filesystem::create_directories(file.parent_path());
    platform::writeFile(computed, "digest of the old copy");
    if (c.inPlace) platform::writeFile(file, "old");
    if (c.fetchedBefore) platform::writeFile(Downloader::ttlFile(file), "");
    ASSERT_EQ(fetch(url), nullptr);
    EXPECT_EQ(testing_support::readWhole(file), "new");
    EXPECT_FALSE(std::filesystem::exists(computed));
  }
}

TEST_F(BlockingTransfer, EarlyCloseKeepsThePartForResumption) {
  const std::string body = content(5000);
  HttpTestServer server([&](const HttpRequest& request) {
    if (const auto range = request.header("Range")) {
      EXPECT_EQ(*range, "bytes=1000-");
      return HttpReply::withStatus(206).withBody(body.substr(1000)).header("Content-Range", "bytes 1000-4999/5000");
    }
    HttpReply cut = HttpReply::ok(body);
    cut.closeAfter = 1000;
    return cut;
  });
  const std::string url = server.url("/a.jar");
  const auto file = fileOf(url);
  downloader_.retry = 1;
  const ArtifactErrorPtr first = fetch(url);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->kind(), ArtifactError::Kind::DownloadError);
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(std::filesystem::file_size(paths::CachePath::temporaryFile(file)), 1000u);

  ASSERT_EQ(fetch(url), nullptr);
  EXPECT_EQ(testing_support::readWhole(file), body);
  EXPECT_EQ(logger_->lengths.back().total, 5000);
  EXPECT_EQ(logger_->lengths.back().already, 1000);
}

TEST_F(BlockingTransfer, FullAnswerToARangeRestartsTheFile) {
  const std::string body = content(2000);
  HttpTestServer server([&](const HttpRequest&) { return HttpReply::ok(body); });
  const std::string url = server.url("/a.jar");
  const auto part = paths::CachePath::temporaryFile(fileOf(url));
  std::filesystem::create_directories(part.parent_path());
  platform::writeFile(part, "stale bytes of an older file");
  ASSERT_EQ(fetch(url), nullptr);
  EXPECT_EQ(testing_support::readWhole(fileOf(url)), body);
}

TEST_F(BlockingTransfer, ErrorAnswersWriteNothing) {
  const struct {
    HttpReply reply;
    ArtifactError::Kind kind;
    std::size_t requests;
  } cases[] = {
      {HttpReply::withStatus(404), ArtifactError::Kind::NotFound, 1},
      {HttpReply::withStatus(403), ArtifactError::Kind::Forbidden, 1},
      // The first challenge naming a realm costs one more request.
      {HttpReply::withStatus(401).header("WWW-Authenticate", "Basic realm=\"Repo\""), ArtifactError::Kind::Unauthorized,
       2},
      // Server errors are tried again, as often as the retry count says.
      {HttpReply::withStatus(503), ArtifactError::Kind::RetryableServerError, 3},
      {HttpReply::redirect(302, "ftp://elsewhere/a.jar").withBody("moved"), ArtifactError::Kind::DownloadError, 1},
  };
  for (const auto& c : cases) {
    HttpTestServer server([&](const HttpRequest&) { return c.reply; });
    const std::string url = server.url("/a.jar");
    downloader_.retry = 3;
    const ArtifactErrorPtr error = fetch(url);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), c.kind) << error->description();
    EXPECT_FALSE(std::filesystem::exists(fileOf(url)));
    EXPECT_FALSE(std::filesystem::exists(paths::CachePath::temporaryFile(fileOf(url))));
    EXPECT_EQ(server.requests().size(), c.requests);
  }
}

TEST_F(BlockingTransfer, ExactGzipIsStoredDecoded) {
  const std::string text(5000, 'g');
  z_stream stream{};
  deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string encoded(6000, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(encoded.data());
  stream.avail_out = static_cast<uInt>(encoded.size());
  deflate(&stream, Z_FINISH);
  encoded.resize(stream.total_out);
  deflateEnd(&stream);
  HttpTestServer server([&](const HttpRequest& request) {
    return HttpReply::ok(encoded).header("Content-Encoding", request.target == "/a.pom" ? "gzip" : "GZIP");
  });
  ASSERT_EQ(fetch(server.url("/a.pom")), nullptr);
  EXPECT_EQ(testing_support::readWhole(fileOf(server.url("/a.pom"))), text);
  ASSERT_EQ(fetch(server.url("/b.pom")), nullptr);
  EXPECT_EQ(testing_support::readWhole(fileOf(server.url("/b.pom"))), encoded);
}

TEST_F(BlockingTransfer, DirectoryPageGetsItsLinks) {
  HttpTestServer server([](const HttpRequest&) {
    return HttpReply::ok("<html><a href=\"a.jar\">a</a><a href=\"sub/\">s</a><a href=\"../\">up</a></html>");
  });
  const std::string url = server.url("/dir/");
  ASSERT_EQ(fetch(url), nullptr);
  EXPECT_EQ(testing_support::readWhole(auxiliaryFile(fileOf(url), "links")), "a.jar\nsub/");
}

TEST_F(BlockingTransfer, TwoThreadsOneDownloadsTheOtherFollows) {
  const std::string body = content(200000);
  std::atomic<int> gets = 0;
  HttpTestServer server([&](const HttpRequest& request) {
    HttpReply reply = HttpReply::ok(body);
    if (request.method == "GET") {
      ++gets;
      reply.delayBeforeBody = std::chrono::milliseconds(200);
    }
    return reply;
  });
  const std::string url = server.url("/big.jar");
  downloader_.artifact = util::Artifact::apply(url);
  downloader_.retryBackoffInitialDelay = Duration::ofMillis(5);
  const Blocking blocking(downloader_);
  ArtifactErrorPtr outcomes[2];
  std::thread threads[2];
  for (int i = 0; i < 2; ++i) {
    threads[i] = std::thread([&, i] {
      outcomes[i] = blocking.remote(fileOf(url), url, true, {}, [&] { return !std::filesystem::exists(fileOf(url)); });
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(outcomes[0], nullptr);
  EXPECT_EQ(outcomes[1], nullptr);
  EXPECT_EQ(gets.load(), 1);
  EXPECT_EQ(testing_support::readWhole(fileOf(url)), body);
  bool watched = false;
  for (const auto& length : logger_->lengths) watched = watched || length.watching;
  EXPECT_TRUE(watched);
}

TEST_F(BlockingTransfer, FileUrlsAndLastModifiedQueries) {
  dir_.write("repo/a.jar", "local bytes");
  const std::string url = "file://" + dir_.file("repo/a.jar");
  ASSERT_EQ(fetch(url), nullptr);
  EXPECT_EQ(testing_support::readWhole(fileOf(url)), "local bytes");
  const auto head = Blocking(downloader_).urlLastModified(url, std::nullopt, {});
  ASSERT_TRUE(head.isLeft());
  EXPECT_TRUE(head.left()->detail().starts_with("Cannot do HEAD request with connection ")) << head.left()->detail();
  EXPECT_TRUE(head.left()->detail().ends_with("(" + url + ")"));
  EXPECT_EQ(fetch("file://" + dir_.file("repo/missing.jar"))->kind(), ArtifactError::Kind::NotFound);

  HttpTestServer server([](const HttpRequest&) { return HttpReply::ok("x"); });
  const auto noTime = Blocking(downloader_).urlLastModified(server.url("/x"), std::nullopt, {});
  ASSERT_TRUE(noTime.isRight());
  EXPECT_FALSE(noTime.right());
}

TEST_F(BlockingTransfer, ALinkPlantedAtThePartIsNotFollowed) {
  HttpTestServer server([](const HttpRequest&) { return HttpReply::ok("jar bytes"); });
  const std::string url = server.url("/a.jar");
  const auto part = paths::CachePath::temporaryFile(fileOf(url));
  std::filesystem::create_directories(part.parent_path());
  const auto victim = dir_.write("victim", "kept");
  std::filesystem::create_symlink(victim, part);
  downloader_.retry = 1;
  const ArtifactErrorPtr error = fetch(url);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind(), ArtifactError::Kind::DownloadError);
  EXPECT_NE(error->description().find("Refusing to follow a symbolic link: " + part.string()), std::string::npos)
      << error->description();
  EXPECT_EQ(testing_support::readWhole(victim), "kept");
  EXPECT_FALSE(std::filesystem::exists(fileOf(url)));
}

TEST_F(BlockingTransfer, AFailedDownloadKeepsOnlyAPartWithBytes) {
  const struct {
    std::size_t sentBeforeClose;
    bool partStays;
  } cases[] = {{0, false}, {700, true}};
  for (const auto& c : cases) {
    HttpTestServer server([&](const HttpRequest&) {
      HttpReply cut = HttpReply::ok(content(2000));
      cut.closeAfter = c.sentBeforeClose;
      return cut;
    });
    const std::string url = server.url("/a.jar.sha1");
    downloader_.retry = 1;
    const ArtifactErrorPtr error = fetch(url);
    ASSERT_TRUE(error);
    const auto part = paths::CachePath::temporaryFile(fileOf(url));
    EXPECT_EQ(std::filesystem::exists(part), c.partStays) << c.sentBeforeClose;
    if (c.partStays) {
      EXPECT_EQ(std::filesystem::file_size(part), c.sentBeforeClose);
    }
  }
}

/// Runs `work` on a thread of its own that sees a tmpfs of `kilobytes` at
/// `directory`, in a mount namespace of that thread alone; false when the
/// system allows no such namespace here.
bool withSmallDisk(const std::filesystem::path& directory, int kilobytes, const std::function<void()>& work) {
  bool mounted = false;
  std::thread thread([&] {
    if (::unshare(CLONE_FS | CLONE_NEWNS) != 0) return;
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return;
    const std::string size = "size=" + std::to_string(kilobytes) + "k";
    if (::mount("tmpfs", directory.c_str(), "tmpfs", 0, size.c_str()) != 0) return;
    mounted = true;
    work();
  });
  thread.join();
  return mounted;
}

TEST_F(BlockingTransfer, AFullDiskKeepsTheSystemsReason) {
  const std::string body = content(300000);
  HttpTestServer server([&](const HttpRequest&) { return HttpReply::ok(body); });
  std::filesystem::create_directories(downloader_.location);
  const std::string jar = server.url("/a.jar");
  const std::string sha1 = server.url("/a.jar.sha1");
  downloader_.retry = 1;
  ArtifactErrorPtr jarError;
  ArtifactErrorPtr sha1Error;
  bool sha1PartLeft = true;
  const bool ran = withSmallDisk(downloader_.location, 64, [&] {
    jarError = fetch(jar);
    sha1Error = fetch(sha1);
    sha1PartLeft = std::filesystem::exists(paths::CachePath::temporaryFile(fileOf(sha1)));
  });
  if (!ran) GTEST_SKIP() << "no mount namespace for a small disk here";
  for (const ArtifactErrorPtr& error : {jarError, sha1Error}) {
    ASSERT_TRUE(error);
    EXPECT_NE(error->description().find("No space left on device"), std::string::npos) << error->description();
  }
  EXPECT_NE(jarError->description().find("cannot write the download of " + jar), std::string::npos);
  EXPECT_FALSE(sha1PartLeft);
}

/// Makes HTTP transfers give up after `wait` of silence while it lives.
class ShortSilence {
 public:
  explicit ShortSilence(std::chrono::milliseconds wait) { platform::setSilenceLimit(wait); }
  ~ShortSilence() { platform::setSilenceLimit(platform::kSilenceLimit); }
};

TEST_F(BlockingTransfer, ASilentServerFailsTheTransfer) {
  std::atomic<int> accepted = 0;
  // Accepts, reads the request and whatever follows, and never answers.
  testing_support::LoopbackServer silent(
      [&](int fd) {
        ++accepted;
        char buffer[4096];
        while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
        }
      },
      testing_support::LoopbackServer::Clients::Many);
  const ShortSilence wait(std::chrono::milliseconds(300));
  const std::string url = "http://127.0.0.1:" + std::to_string(silent.port()) + "/a.jar";
  downloader_.retry = 1;
  const ArtifactErrorPtr error = fetch(url);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind(), ArtifactError::Kind::DownloadError);
  EXPECT_EQ(error->description(),
            "download error: Caught java.net.SocketTimeoutException (Read timed out: no byte received for 300 ms (" +
                url + ")) while downloading " + url);
  EXPECT_GE(accepted.load(), 1);
}

TEST_F(BlockingTransfer, ASlowServerThatKeepsSendingIsNotCut) {
  const std::string body = content(4000);
  HttpTestServer server([&](const HttpRequest&) {
    // Two quiet spells, each shorter than the wait, longer than it together.
    HttpReply slow = HttpReply::ok(body);
    slow.delayBeforeBody = std::chrono::milliseconds(600);
    slow.pauseAfter = 2000;
    slow.pause = std::chrono::milliseconds(600);
    return slow;
  });
  const ShortSilence wait(std::chrono::milliseconds(1000));
  const std::string url = server.url("/a.jar");
  ASSERT_EQ(fetch(url), nullptr);
  EXPECT_EQ(testing_support::readWhole(fileOf(url)), body);
}

TEST(DownloadCompanion, AFailedWriteKeepsTheSystemsReason) {
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (full < 0) GTEST_SKIP() << "no /dev/full here";
  platform::FdOutputStream output(full);
  testing_support::MemoryInputStream input(std::string(5000, 'x'));
  CacheLogger logger;
  try {
    DownloadCompanion::readFullyTo(input, output, logger, "https://user:secret@host/a.jar", 0, 1024);
    ADD_FAILURE() << "written";
  } catch (const platform::IoFailure& failure) {
    const std::string message = failure.message().value_or("");
    EXPECT_NE(message.find("cannot write the download of https://user:****@host/a.jar to "), std::string::npos)
        << message;
    EXPECT_NE(message.find("No space left on device"), std::string::npos) << message;
  }
  ::close(full);
}

TEST(DownloadCompanion, FailureTexts) {
  const auto ioError = DownloadCompanion::errorOf(std::make_exception_ptr(platform::ioFailure("reset")), "U");
  EXPECT_EQ(ioError->description(), "download error: Caught java.io.IOException (reset) while downloading U");
  const auto protocol = DownloadCompanion::errorOf(
      std::make_exception_ptr(platform::Failure(platform::kMalformedUrlException, "unknown protocol: s3")), "s3://b/k");
  EXPECT_TRUE(protocol->detail().starts_with(
      "Caught java.net.MalformedURLException (unknown protocol: s3) while downloading s3://b/k. Visit "));
  EXPECT_TRUE(protocol->detail().ends_with(" to learn how to handle custom protocols."));
}

}  // namespace
}  // namespace dirizada::cache::internal
