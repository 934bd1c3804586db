/*
 * Runs whole artifact downloads against a local HTTP server and checks which requests each cache
 * policy causes and which files and errors come back. The fixture holds the server, a temporary
 * cache, a pool and a clock that tests move by hand, so expiry needs no sleeping. A test usually
 * downloads once, changes the server's version or the time, downloads again, then compares the
 * file's text and the request counts. A second fixture adds a record of requested targets, to
 * check whether checksum files are asked for together with their artifact.
 */
#include "dirizada/cache/internal/per_artifact.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "dirizada/cache/auxiliary_files.h"
#include "dirizada/cache/internal/thread_util.h"
#include "dirizada/paths/cache_path.h"
#include "platform/fs.h"
#include "support/http_test_server.h"
#include "support/temp_dir.h"

namespace dirizada::cache::internal {
namespace {

using testing_support::HttpReply;
using testing_support::HttpRequest;
using testing_support::HttpTestServer;

// In milliseconds, as the clock counts; download() multiplies by 1000000 to get nanoseconds.
constexpr std::int64_t kHour = 3600000;
const std::string kModified = "Tue, 14 Nov 2023 22:13:20 GMT";
// The same instant as kModified, in milliseconds since the epoch; the two have to change together.
constexpr std::int64_t kModifiedMillis = 1700000000000;

class PerArtifactDownload : public ::testing::Test {
 protected:
  PerArtifactDownload()
      : server_([this](const HttpRequest& request) {
          // Targets are matched by their ending, so "/missing.jar" gets a 404 while any ".sha1"
          // gets forty 'a's. Everything else carries the current version number, which lets a test
          // tell a fresh fetch from a cached copy by its text.
          if (request.target.ends_with("missing.jar")) return HttpReply::withStatus(404);
          if (request.target.ends_with(".sha1")) return HttpReply::ok(std::string(40, 'a'));
          return HttpReply::ok("version " + std::to_string(version_.load())).header("Last-Modified", lastModified_);
        }) {}

  // Builds a new Downloader for every call and blocks until the results are in, so only the files
  // in dir_ and the shared pool carry over between calls. The artifact's result comes first and
  // the checksums follow. The default time-to-live is 3600000 * 1000000 ns, one hour.
  std::vector<DownloadResult> download(const util::Artifact& artifact, const CachePolicy* policy,
                                       std::optional<Duration> ttl = Duration::ofNanos(kHour * 1000000)) {
    auto downloader = std::make_shared<Downloader>();
    downloader->artifact = artifact;
    downloader->cachePolicy = policy;
    downloader->location = dir_ / "cache";
    downloader->actualChecksums = checksums_;
    downloader->pool = pool_;
    downloader->ttl = ttl;
    // Reads now_ at each call, so moving now_ ages what is already cached.
    downloader->clock = CacheClock([this] { return now_.load(); });
    downloader->retryBackoffInitialDelay = Duration::ofMillis(1);
    return PerArtifact::download(downloader).unsafeRun(platform::ExecutionContext::global());
  }
  // Gives the path where download() stores the URL; the location has to match the one set there.
  std::filesystem::path fileOf(const std::string& url) {
    return paths::CachePath::localFile(url, dir_ / "cache", std::nullopt, false);
  }
  std::size_t gets() const {
    std::size_t count = 0;
    for (const auto& request : server_.requests()) count += request.method == "GET";
    return count;
  }
  // Counts every request that is not a GET, which stands for HEAD as long as the downloader sends
  // no other method.
  std::size_t heads() const { return server_.requests().size() - gets(); }
  // Every request the server saw, for a count that comes out wrong.
  std::string requestLog() const {
    std::string log = "requests:";
    for (const auto& request : server_.requests()) log += " " + request.method + " " + request.target;
    return log;
  }

  testing_support::TempDir dir_;
  std::vector<std::string> checksums_ = {"SHA-1"};
  std::atomic<int> version_ = 1;
  // Ten hours after the file's modification time, so the server's date lies in the past from the
  // start.
  std::atomic<std::int64_t> now_ = kModifiedMillis + 10 * kHour;
  std::string lastModified_ = kModified;
  // Declared after version_ and lastModified_, which its handler reads: they are built before the
  // server and destroyed after it.
  HttpTestServer server_;
  std::shared_ptr<platform::FixedThreadPool> pool_ = ThreadUtil::fixedThreadPool(4);
};

TEST_F(PerArtifactDownload, FetchMissingFetchesOnceThenUsesTheCopy) {
  const auto artifact = util::Artifact::apply(server_.url("/a.jar"));
  auto results = download(artifact, CachePolicy::FetchMissing);
  ASSERT_EQ(results.size(), 1u);
  // The streamed message is evaluated only when the assertion fails, and then errorOpt is not
  // null, so it can be dereferenced.
  ASSERT_EQ(results[0].errorOpt, nullptr) << results[0].errorOpt->description() << "; " << requestLog();
  EXPECT_EQ(testing_support::readWhole(results[0].file), "version 1");
  // From here on a second fetch would show as "version 2".
  version_ = 2;
  // The copy is taken on the calling thread: no job goes to the download pool.
  pool_->shutdown();
  results = download(artifact, CachePolicy::UpdateChanging);  // a fixed artifact: as FetchMissing
  EXPECT_EQ(testing_support::readWhole(results[0].file), "version 1");
  EXPECT_EQ(gets(), 1u) << requestLog();
  EXPECT_EQ(heads(), 0u) << requestLog();
}

TEST_F(PerArtifactDownload, LocalOnlyNeverGoesToTheNetwork) {
  const auto artifact = util::Artifact::apply(server_.url("/a.jar"));
  // The artifact is not marked as changing, so the policy's update half does not apply and the
  // missing file is an error that names the local path, not the URL.
  const auto results = download(artifact, CachePolicy::LocalUpdateChanging);  // fixed: as LocalOnly
  ASSERT_TRUE(results[0].errorOpt);
  EXPECT_EQ(results[0].errorOpt->description(), "not found: " + fileOf(artifact.url).string());
  EXPECT_TRUE(server_.requests().empty());
}

// A time-to-live that never ends judges any cached copy fresh, so a policy
// that does not first look for the file must still see it missing.
TEST_F(PerArtifactDownload, AMissingFileIsNeverFreshUnderAnEndlessTimeToLive) {
  const Duration endless{Duration::Kind::PlusInf, 0};
  struct Case {
    const CachePolicy* policy;
    std::string name;
    bool fetched;
  };
  // The two plain update policies may go to the server for a missing file; the three local ones
  // must report NotFound without a request.
  const Case cases[] = {
      {CachePolicy::Update, "update", true},
      {CachePolicy::UpdateChanging, "update-changing", true},
      {CachePolicy::LocalUpdate, "local-update", false},
      {CachePolicy::LocalUpdateChanging, "local-update-changing", false},
      {CachePolicy::LocalOnlyIfValid, "local-only-if-valid", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case has its own file name, since all share one cache directory and a file fetched by
    // one would no longer be missing for the next. The artifact is marked as changing because
    // UpdateChanging treats a fixed one like FetchMissing.
    const auto artifact = util::Artifact::apply(server_.url("/" + c.name + ".jar")).withChanging(true);
    // The server's log grows over the whole loop, so each case is measured against the count at
    // its own start.
    const std::size_t before = gets();
    const auto results = download(artifact, c.policy, endless);
    if (c.fetched) {
      ASSERT_EQ(results[0].errorOpt, nullptr) << results[0].errorOpt->description() << "; " << requestLog();
      EXPECT_EQ(testing_support::readWhole(results[0].file), "version 1");
      EXPECT_EQ(gets(), before + 1) << requestLog();
    } else {
      ASSERT_TRUE(results[0].errorOpt);
      EXPECT_EQ(results[0].errorOpt->kind(), ArtifactError::Kind::NotFound);
      EXPECT_EQ(gets(), before) << requestLog();
    }
  }
}

TEST_F(PerArtifactDownload, UpdateConfirmsOnlyPastTheTimeToLive) {
  const auto artifact = util::Artifact::apply(server_.url("/a.jar")).withChanging(true);
  download(artifact, CachePolicy::Update);
  ASSERT_EQ(gets(), 1u) << requestLog();
  version_ = 2;
  // Half an hour is within the one-hour time-to-live, so the old text comes back and the log stays
  // at one request.
  now_ += kHour / 2;
  EXPECT_EQ(testing_support::readWhole(download(artifact, CachePolicy::Update)[0].file), "version 1");
  EXPECT_EQ(server_.requests().size(), 1u) << requestLog();

  // Stale: a HEAD finds the same time, so the copy stays and is confirmed.
  now_ += kHour;
  download(artifact, CachePolicy::Update);
  EXPECT_EQ(heads(), 1u) << requestLog();
  EXPECT_EQ(gets(), 1u) << requestLog();
  // Confirming the copy stamps its marker file with the test clock's time, which starts a new hour
  // without a new body.
  EXPECT_EQ(platform::modifiedMillis(Downloader::ttlFile(fileOf(artifact.url))), now_.load());

  // Stale again and newer on the server: fetched again.
  now_ += 2 * kHour;
  // One day later than kModified. The copy is two hours past its confirmation, so the server is
  // asked again, and this time the newer date leads to a second GET.
  lastModified_ = "Wed, 15 Nov 2023 22:13:20 GMT";
  EXPECT_EQ(testing_support::readWhole(download(artifact, CachePolicy::Update)[0].file), "version 2");
  EXPECT_EQ(gets(), 2u) << requestLog();
}

TEST_F(PerArtifactDownload, NotFoundIsRememberedUntilItExpires) {
  const auto artifact = util::Artifact::apply(server_.url("/missing.jar")).withChanging(true);
  auto results = download(artifact, CachePolicy::FetchMissing);
  ASSERT_TRUE(results[0].errorOpt);
  EXPECT_EQ(asKind<NotFound>(results[0].errorOpt)->permanent(), true);
  const auto errors = Downloader::errFile(fileOf(artifact.url));
  ASSERT_TRUE(std::filesystem::exists(errors));
  // Puts the marker's age at zero on the test's clock, which stands in 2023 whatever the machine's
  // date. The steps below count the expiry from here.
  platform::setModifiedMillis(errors, now_.load());

  results = download(artifact, CachePolicy::Update);
  ASSERT_TRUE(results[0].errorOpt);
  EXPECT_EQ(results[0].errorOpt->description(), "not found: " + artifact.url);
  // Still one request: the second error was answered from the marker file, under a policy that may
  // use the network.
  EXPECT_EQ(server_.requests().size(), 1u) << requestLog();

  // Two hours exceed the one-hour time-to-live, so the remembered error no longer counts and the
  // server is asked again.
  now_ += 2 * kHour;
  download(artifact, CachePolicy::Update);
  EXPECT_EQ(server_.requests().size(), 2u) << requestLog();
}

TEST_F(PerArtifactDownload, ChangingArtifactRefusedByANoChangingPolicy) {
  const auto artifact = util::Artifact::apply(server_.url("/a.jar"))
                            .withChanging(true)
                            .withChecksumUrls({{"SHA-1", server_.url("/a.jar.sha1")}});
  const auto results = download(artifact, CachePolicy::NoChanging::ForceDownload);
  // The checksum is refused along with its artifact, so both results carry the error, and the
  // empty request log shows that the refusal comes before any network use.
  ASSERT_EQ(results.size(), 2u);
  for (const auto& result : results) {
    ASSERT_TRUE(result.errorOpt);
    EXPECT_EQ(result.errorOpt->kind(), ArtifactError::Kind::ForbiddenChangingArtifact);
  }
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(PerArtifactDownload, ChecksumsFromHeadersOrTheirFiles) {
  const auto declared =
      util::Artifact::apply(server_.url("/a.jar")).withChecksumUrls({{"SHA-1", server_.url("/a.jar.sha1")}});
  auto results = download(declared, CachePolicy::FetchMissing);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[1].url, server_.url("/a.jar.sha1"));
  EXPECT_EQ(testing_support::readWhole(results[1].file), std::string(40, 'a'));

  // A checksum that came in a header is reported from its side file.
  const auto undeclared = util::Artifact::apply(server_.url("/b.jar"));
  download(undeclared, CachePolicy::FetchMissing);
  // This server sends no checksum headers, so the side file is planted by hand where a header's
  // value would be kept.
  platform::writeFile(auxiliaryFile(fileOf(undeclared.url), "SHA-1"), "abc");
  results = download(undeclared, CachePolicy::FetchMissing);
  ASSERT_EQ(results.size(), 2u);
  // No checksum URL was declared, so the reported one is the artifact's URL with ".sha1" added,
  // while the file is the planted one.
  EXPECT_EQ(results[1].url, undeclared.url + ".sha1");
  EXPECT_EQ(results[1].file, auxiliaryFile(fileOf(undeclared.url), "SHA-1"));
  // The three are a.jar, a.jar.sha1 and the first fetch of b.jar; the second download of b.jar is
  // served from the cache.
  EXPECT_EQ(gets(), 3u) << requestLog();
}

// The checksum results follow the types asked for, whether each came from
// a side file a header left or from its own download.
TEST_F(PerArtifactDownload, ChecksumResultsKeepTheOrderOfTheTypes) {
  // The sources alternate on purpose: MD5 and SHA-256 come from side files, SHA-1 and SHA-512 from
  // declared URLs. Results grouped by source would come out in another order than this list.
  checksums_ = {"MD5", "SHA-1", "SHA-256", "SHA-512"};
  const auto artifact =
      util::Artifact::apply(server_.url("/c.jar"))
          .withChecksumUrls({{"SHA-1", server_.url("/c.jar.sha1")}, {"SHA-512", server_.url("/c.jar.sha512")}});
  download(artifact, CachePolicy::FetchMissing);
  platform::writeFile(auxiliaryFile(fileOf(artifact.url), "MD5"), "m");
  platform::writeFile(auxiliaryFile(fileOf(artifact.url), "SHA-256"), "s");
  std::vector<std::string> urls;
  for (const DownloadResult& result : download(artifact, CachePolicy::FetchMissing)) urls.push_back(result.url);
  EXPECT_EQ(urls, (std::vector<std::string>{artifact.url, artifact.url + ".md5", server_.url("/c.jar.sha1"),
                                            artifact.url + ".sha256", server_.url("/c.jar.sha512")}));
}

// A download waits one round trip, not two: a server not known to send
// checksum headers is asked for the checksum file before the file's answer
// is in; one that sends them is then asked for the file alone.
class ChecksumsAlongside : public PerArtifactDownload {
 protected:
  // Records under the lock and wakes a handler that may be waiting for this target in
  // afterItsChecksum().
  void asked(const std::string& target) {
    std::lock_guard lock(mutex_);
    asked_.push_back(target);
    changed_.notify_all();
  }
  // Reads asked_ without locking, so the caller must hold mutex_.
  bool wasAsked(const std::string& target) const { return std::count(asked_.begin(), asked_.end(), target) > 0; }
  // A ".jar" is answered once its ".sha1" has been asked for, else with a
  // 404 after 10 s.
  HttpReply afterItsChecksum(const HttpRequest& request) {
    if (request.target.ends_with(".sha1")) {
      asked(request.target);
      return HttpReply::ok(std::string(40, 'a'));
    }
    // Waiting releases the mutex, which lets the handler of the ".sha1" request record its target
    // meanwhile. If the checksum is asked for only after the jar's answer, the wait runs out and
    // the 404 turns a would-be deadlock into a failed download.
    std::unique_lock lock(mutex_);
    const bool alongside =
        changed_.wait_for(lock, std::chrono::seconds(10), [&] { return wasAsked(request.target + ".sha1"); });
    return alongside ? HttpReply::ok("jar") : HttpReply::withStatus(404);
  }
  HttpReply withChecksumHeader(const HttpRequest& request) {
    asked(request.target);
    if (request.target.ends_with(".sha1")) return HttpReply::ok(std::string(40, 'a'));
    // The header's digits differ from the ".sha1" body's, so the two sources can be told apart in
    // a stored file.
    return HttpReply::ok("jar").header("X-Checksum-SHA1", std::string(40, 'b'));
  }
  static util::Artifact jar(const HttpTestServer& server, const std::string& name) {
    return util::Artifact::apply(server.url("/" + name))
        .withChecksumUrls({{"SHA-1", server.url("/" + name + ".sha1")}});
  }

  // Guards asked_, which server handlers and the test body both use. The tests' own servers are
  // local variables, so they are gone before these members are.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> asked_;
};

TEST_F(ChecksumsAlongside, ForAServerWithoutChecksumHeaders) {
  HttpTestServer server([this](const HttpRequest& request) { return afterItsChecksum(request); });
  // The second name repeats the check once this server has already answered without checksum
  // headers.
  for (const std::string name : {"d.jar", "e.jar"}) {
    const auto results = download(jar(server, name), CachePolicy::FetchMissing);
    ASSERT_EQ(results.size(), 2u) << name;
    ASSERT_FALSE(results[0].errorOpt) << name << ": " << results[0].errorOpt->description();
    EXPECT_EQ(testing_support::readWhole(results[0].file), "jar") << name;
    EXPECT_EQ(testing_support::readWhole(results[1].file), std::string(40, 'a')) << name;
  }
}

TEST_F(ChecksumsAlongside, NotForAServerThatSentChecksumHeaders) {
  HttpTestServer server([this](const HttpRequest& request) { return withChecksumHeader(request); });
  // This first answer shows that the server sends checksum headers. Whether g.jar.sha1 was asked
  // for is left open, since nothing was known of the server then.
  ASSERT_FALSE(download(jar(server, "g.jar"), CachePolicy::FetchMissing)[0].errorOpt);
  const auto results = download(jar(server, "h.jar"), CachePolicy::FetchMissing);
  ASSERT_EQ(results.size(), 2u);
  ASSERT_FALSE(results[0].errorOpt) << results[0].errorOpt->description();
  // The checksum is the side file next to the jar, written from the header and not from a download
  // of its own.
  EXPECT_EQ(results[1].file, auxiliaryFile(results[0].file, "SHA-1"));
  std::lock_guard lock(mutex_);
  EXPECT_TRUE(wasAsked("/h.jar"));
  EXPECT_FALSE(wasAsked("/h.jar.sha1"));
}

}  // namespace
}  // namespace dirizada::cache::internal
