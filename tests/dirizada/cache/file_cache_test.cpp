/*
 * Runs FileCache end to end, against an HTTP server started by the test or against files in a
 * temporary directory. The fixture makes caches with fixed settings that share one directory and
 * one logger; fetch asks for a file and text for its content, and both wait for the outcome, an
 * Either with the error on the left. The cases cover checksums, retries, the order of policies,
 * local files used in place, directory listings and the size limit for texts.
 */
#include "dirizada/cache/file_cache.h"

#include <gtest/gtest.h>

#include <atomic>

#include "dirizada/cache/internal/thread_util.h"
#include "platform/digest.h"
#include "support/file_url.h"
#include "support/http_test_server.h"
#include "support/temp_dir.h"

namespace dirizada::cache {
namespace {

using testing_support::fileUrl;
using testing_support::HttpReply;
using testing_support::HttpRequest;
using testing_support::HttpTestServer;

// Gives 40 hex digits, the length of a SHA-1 digest. The wrong checksums below are 40 times 'b'
// for that reason: well formed, but of other content.
std::string sha1Hex(const std::string& content) {
  platform::MessageDigest digest("SHA-1");
  digest.update(content);
  return platform::toHex(digest.digest());
}

// Counts the corrupt files the cache reports as removed. The counter is atomic because the cache
// is given a pool of four threads.
class CorruptingLogger : public CacheLogger {
 public:
  void removedCorruptFile(const std::string&, std::optional<std::string>) override { ++removed; }
  std::atomic<int> removed = 0;
};

class FileCacheTest : public ::testing::Test {
 protected:
  // The checksums are tried in order, and nullopt stands for accepting the file unchecked.
  // Credentials are emptied because apply fills them from the defaults of the machine, and retry
  // is fixed because a test below counts the downloads.
  FileCache cache(std::vector<std::optional<std::string>> checksums = {"SHA-1", std::nullopt}) {
    FileCache cache = FileCache::apply(dir_ / "cache");
    cache.cachePolicies = {CachePolicy::FetchMissing};
    cache.checksums = std::move(checksums);
    cache.credentials = {};
    cache.pool = internal::ThreadUtil::fixedThreadPool(4);
    cache.retry = 2;
    return cache.withLogger(logger_);
  }
  util::Either<ArtifactErrorPtr, std::filesystem::path> fetch(const FileCache& cache, const std::string& url) {
    // Checksum files are fetched only where the artifact names them.
    const auto artifact = util::Artifact::apply(url).withChecksumUrls({{"SHA-1", url + ".sha1"}});
    return cache.file(artifact).computation().unsafeRun(cache.ec());
  }

  // New for each test, so no test finds files cached by another. Caches made within one test do
  // share it.
  testing_support::TempDir dir_;
  std::shared_ptr<CorruptingLogger> logger_ = std::make_shared<CorruptingLogger>();
};

TEST_F(FileCacheTest, RightChecksumAdmitsTheFile) {
  HttpTestServer server([](const HttpRequest& request) {
    // The checksum file has the digest followed by a file name, so the cache must take the digest
    // out of the line. The local case below has the digest alone.
    return request.target.ends_with(".sha1") ? HttpReply::ok(sha1Hex("jar") + "  a.jar\n") : HttpReply::ok("jar");
  });
  const auto result = fetch(cache(), server.url("/a.jar"));
  ASSERT_TRUE(result.isRight()) << result.left()->description();
  EXPECT_EQ(testing_support::readWhole(result.right()), "jar");
}

// With retry at 2, downloads one and two are found corrupt, removed and repeated; the third is
// corrupt as well and ends in the error without a reported removal. That gives 3 gets and 2
// removals. The nullopt in the default checksums doesn't help: a wrong checksum is final, only a
// missing one falls through to the next entry.
TEST_F(FileCacheTest, WrongChecksumIsRetriedUpToTheBudgetAndNotAdmitted) {
  std::atomic<int> gets = 0;
  HttpTestServer server([&](const HttpRequest& request) {
    if (request.target.ends_with(".sha1")) return HttpReply::ok(std::string(40, 'b'));
    ++gets;
    return HttpReply::ok("corrupt jar");
  });
  const auto result = fetch(cache(), server.url("/a.jar"));
  ASSERT_TRUE(result.isLeft());
  EXPECT_EQ(result.left()->kind(), ArtifactError::Kind::WrongChecksum);
  EXPECT_EQ(gets.load(), 3);  // the first download and two more
  EXPECT_EQ(logger_->removed.load(), 2);
}

TEST_F(FileCacheTest, MissingChecksumFileFallsBackToNoCheckOrFails) {
  HttpTestServer server([](const HttpRequest& request) {
    return request.target.ends_with(".sha1") ? HttpReply::withStatus(404) : HttpReply::ok("jar");
  });
  EXPECT_TRUE(fetch(cache(), server.url("/a.jar")).isRight());
  // Without nullopt in the list there is nothing to fall back to. Another URL is used because the
  // first fetch has already put a.jar into the shared cache directory.
  const auto strict = fetch(cache({"SHA-1"}), server.url("/b.jar"));
  ASSERT_TRUE(strict.isLeft());
  EXPECT_EQ(strict.left()->description(), "checksum errors: SHA-1: not found: " + server.url("/b.jar.sha1"));
}

TEST_F(FileCacheTest, OnlyTheLastPolicysErrorIsReported) {
  HttpTestServer server([](const HttpRequest&) { return HttpReply::withStatus(404); });
  FileCache twoPolicies = cache({std::nullopt});
  twoPolicies.cachePolicies = {CachePolicy::LocalOnly, CachePolicy::FetchMissing};
  const auto result = fetch(twoPolicies, server.url("/a.jar"));
  ASSERT_TRUE(result.isLeft());
  EXPECT_EQ(result.left()->description(), "not found: " + server.url("/a.jar"));
  // With the order reversed LocalOnly comes last, and its error names the path in the cache, not
  // the URL.
  twoPolicies.cachePolicies = {CachePolicy::FetchMissing, CachePolicy::LocalOnly};
  const auto local = fetch(twoPolicies, server.url("/a.jar"));
  EXPECT_TRUE(local.left()->detail().starts_with((dir_ / "cache").string())) << local.left()->description();
}

// A local repository's files are used in place and checked against their
// ".sha1" files before the cache directory exists, as on a first run.
TEST_F(FileCacheTest, LocalFilesAreCheckedBeforeTheCacheDirectoryExists) {
  const auto good = dir_.write("repo/good.jar", "jar");
  dir_.write("repo/good.jar.sha1", sha1Hex("jar") + "\n");
  const auto bad = dir_.write("repo/bad.jar", "jar");
  dir_.write("repo/bad.jar.sha1", std::string(40, 'b') + "\n");
  const auto admitted = fetch(cache(), fileUrl(good));
  ASSERT_TRUE(admitted.isRight()) << admitted.left()->description();
  // The path returned is that of the repository file itself, not of a copy.
  EXPECT_EQ(admitted.right(), good);
  const auto refused = fetch(cache(), fileUrl(bad));
  ASSERT_TRUE(refused.isLeft());
  EXPECT_EQ(refused.left()->kind(), ArtifactError::Kind::WrongChecksum) << refused.left()->description();
  // Not the cache's to delete.
  EXPECT_TRUE(std::filesystem::exists(bad));
  EXPECT_EQ(logger_->removed.load(), 0);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "cache"));
}

// Goes through the first of the cache's fetch functions, whose error is already a string. The
// artifact names no checksum URLs here.
util::Either<std::string, std::string> text(const FileCache& cache, const std::string& url) {
  return cache.fetchs().front()(util::Artifact::apply(url)).computation().unsafeRun(cache.ec());
}

TEST_F(FileCacheTest, TextsOfRemoteFilesAndListings) {
  HttpTestServer server([](const HttpRequest& request) {
    if (request.target == "/repo/") return HttpReply::ok("<a href=\"a/\">a</a> <a href=\"b.pom\">b</a>");
    if (request.target == "/repo/b.pom") return HttpReply::ok("<project/>");
    return HttpReply::withStatus(404);
  });
  const FileCache plain = cache({std::nullopt});
  EXPECT_EQ(text(plain, server.url("/repo/b.pom")).right(), "<project/>");
  // The server answers 404 for a target ending in .links, so the cache must have asked for /repo/
  // and reduced the page to its href values, one a line.
  EXPECT_EQ(text(plain, server.url("/repo/.links")).right(), "a/\nb.pom");
  EXPECT_EQ(text(plain, server.url("/repo/")).right(), "<a href=\"a/\">a</a> <a href=\"b.pom\">b</a>");
  EXPECT_EQ(text(plain, server.url("/repo/missing.pom")).left(), "not found: " + server.url("/repo/missing.pom"));
}

// The files are written in another order than the listing expects: entries come sorted by name,
// '&' before '<' before letters, and a directory gets a trailing slash. The .links form keeps
// names raw, while the page escapes them in both the href and the label.
TEST_F(FileCacheTest, LocalDirectoriesAsListingsAndEscapedPages) {
  dir_.write("repo/b.pom", "");
  dir_.write("repo/a/x", "");
  // Windows refuses "<" and ">" in file names; "&" it takes.
#ifdef _WIN32
  const std::string listing = "&i.jar\na/\nb.pom";
  const std::string items = "<li><a href=\"&amp;i.jar\">&amp;i.jar</a></li>";
#else
  dir_.write("repo/<i>.jar", "");
  const std::string listing = "&i.jar\n<i>.jar\na/\nb.pom";
  const std::string items =
      "<li><a href=\"&amp;i.jar\">&amp;i.jar</a></li><li><a href=\"&lt;i&gt;.jar\">&lt;i&gt;.jar</a></li>";
#endif
  dir_.write("repo/&i.jar", "");
  const FileCache plain = cache({std::nullopt});
  const std::string url = fileUrl(dir_ / "repo") + "/";
  EXPECT_EQ(text(plain, url + ".links").right(), listing);
  const std::string page = text(plain, url).right();
  EXPECT_NE(page.find(items + "<li><a href=\"a/\">a/</a></li>"), std::string::npos) << page;
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n<html>\n<head></head>\n<body>\n<ul>\n"));
}

TEST_F(FileCacheTest, OversizedTextIsRefused) {
  // One byte over the limit, the smallest size that must be refused.
  dir_.write("repo/huge.pom", std::string(FileCache::kMaxTextBytes + 1, 'x'));
  const auto result = text(cache({std::nullopt}), fileUrl(dir_ / "repo" / "huge.pom"));
  ASSERT_TRUE(result.isLeft());
  EXPECT_TRUE(result.left().starts_with("Could not read (file:")) << result.left();
}

}  // namespace
}  // namespace dirizada::cache
