/*
 * Checks a Downloader as a plain value: when two are equal and how one prints. Both tests start
 * from record(), which sets some fields and leaves the others at their defaults. The equality test
 * changes one field at a time on a copy, and the text test compares the whole string, so a changed
 * default or field order shows up there.
 */
#include "dirizada/cache/internal/downloader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace dirizada::cache::internal {
namespace {

using Change = std::pair<std::string, std::function<void(Downloader&)>>;

Downloader record() {
  Downloader downloader;
  downloader.artifact = util::Artifact::apply("https://repo.example/a/1/a-1.jar");
  downloader.cachePolicy = CachePolicy::FetchMissing;
  downloader.location = "/cache";
  downloader.actualChecksums = {"SHA-1"};
  downloader.allCredentials =
      std::make_shared<const Downloader::CredentialsTask>([] { return std::vector<credentials::DirectCredentials>{}; });
  downloader.pool = platform::FixedThreadPool::create(1, platform::numberedThreadNames("t"));
  downloader.ttl = Duration::ofMillis(5);
  downloader.retryBackoffInitialDelay = Duration::ofMillis(10);
  return downloader;
}

TEST(DownloaderRecord, EqualityTakesEveryField) {
  const Downloader base = record();
  // A copy shares the pool and credentials pointers with its source, so it must compare equal even
  // though those objects are held by pointer.
  EXPECT_EQ(Downloader(base), base);
  // A field that gets no entry here goes unchecked, since nothing compares this list with the
  // record's members. The new pool is built with the same arguments as the old one and must still
  // count as a difference.
  const std::vector<Change> changes = {
      {"artifact", [](Downloader& d) { d.artifact = d.artifact.withChanging(true); }},
      {"cachePolicy", [](Downloader& d) { d.cachePolicy = CachePolicy::LocalOnly; }},
      {"location", [](Downloader& d) { d.location = "/other"; }},
      {"actualChecksums", [](Downloader& d) { d.actualChecksums = {"MD5"}; }},
      {"allCredentials",
       [](Downloader& d) {
         // The same task copied to a new address: equality has to go by the pointer, since the
         // functions inside cannot be compared.
         d.allCredentials = std::make_shared<const Downloader::CredentialsTask>(*d.allCredentials);
       }},
      {"logger", [](Downloader& d) { d.logger = std::make_shared<NopCacheLogger>(); }},
      {"pool",
       [](Downloader& d) { d.pool = platform::FixedThreadPool::create(1, platform::numberedThreadNames("t")); }},
      {"ttl", [](Downloader& d) { d.ttl = std::nullopt; }},
      {"localArtifactsShouldBeCached", [](Downloader& d) { d.localArtifactsShouldBeCached = true; }},
      {"followHttpToHttpsRedirections", [](Downloader& d) { d.followHttpToHttpsRedirections = true; }},
      {"followHttpsToHttpRedirections", [](Downloader& d) { d.followHttpsToHttpRedirections = true; }},
      {"maxRedirections", [](Downloader& d) { d.maxRedirections = 3; }},
      {"sslRetry", [](Downloader& d) { d.sslRetry = 9; }},
      {"bufferSize", [](Downloader& d) { d.bufferSize = 9; }},
      {"classLoaders", [](Downloader& d) { d.classLoaders.push_back(std::make_shared<HandlerScope>()); }},
      {"clock", [](Downloader& d) { d.clock = CacheClock([] { return std::int64_t{0}; }); }},
      {"retry", [](Downloader& d) { d.retry = 9; }},
      {"retryBackoffInitialDelay", [](Downloader& d) { d.retryBackoffInitialDelay = Duration::ofMillis(11); }},
      {"retryBackoffMultiplier", [](Downloader& d) { d.retryBackoffMultiplier = 1.5; }},
  };
  // Starting each round from base keeps the changes from adding up, so an inequality can come only
  // from the field named in the message.
  for (const auto& [field, change] : changes) {
    Downloader changed = base;
    change(changed);
    EXPECT_NE(changed, base) << field;
  }
}

TEST(DownloaderRecord, TextFormListsTheFieldsInOrder) {
  const Downloader downloader = record();
  // Durations print in nanoseconds: the 5 ms time-to-live becomes Some(5000000 ns) and the 10 ms
  // delay 10000000 ns. Values that record() does not set are the defaults, so changing a default
  // means changing this text.
  EXPECT_EQ(downloader.toString(), "Downloader(" + downloader.artifact.toString() +
                                       ", FetchMissing, /cache, List(SHA-1), Task(<function1>), NopCacheLogger, "
                                       "FixedThreadPool, Some(5000000 ns), false, false, false, Some(20), 5, None, "
                                       "None, 1048576, List(), SystemClock, 5, 10000000 ns, 2.0, Task)");
}

}  // namespace
}  // namespace dirizada::cache::internal
