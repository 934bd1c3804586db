/*
 * Pins down FileCache as a plain record: which fields its equality compares, the exact text it
 * prints, and how the shared default instance relates to a freshly applied one. The tests work on
 * copies of a cache, changing public fields directly or through the with methods, and compare the
 * results without fetching anything.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dirizada/cache/cache.h"
#include "dirizada/cache/cache_defaults.h"
#include "dirizada/cache/file_cache.h"

namespace dirizada::cache {
namespace {

using Change = std::pair<std::string, std::function<void(FileCache&)>>;

TEST(FileCacheRecord, EqualityTakesEveryFieldAndNothingElse) {
  const FileCache base = FileCache::apply("/cache");
  // A copy through withLogger has computed values of its own, yet equal fields.
  EXPECT_EQ(base.withLogger(base.logger), base);
  // Each new value has to differ from what apply gives, or the inequality below fails even though
  // the field is compared. The logger entry shows that identity counts: the base prints as
  // NopCacheLogger too, and still another NopCacheLogger object makes the records unequal.
  const std::vector<Change> changes = {
      {"location", [](FileCache& c) { c.location = "/other"; }},
      {"cachePolicies", [](FileCache& c) { c.cachePolicies = {CachePolicy::LocalOnly}; }},
      {"checksums", [](FileCache& c) { c.checksums = {std::nullopt}; }},
      {"credentials", [](FileCache& c) { c.credentials.push_back(credentials::DirectCredentials::of("h", "u", "p")); }},
      {"logger", [](FileCache& c) { c.logger = std::make_shared<NopCacheLogger>(); }},
      {"pool", [](FileCache& c) { c.pool = platform::FixedThreadPool::create(1, platform::numberedThreadNames("t")); }},
      {"ttl", [](FileCache& c) { c.ttl = Duration::ofMillis(1); }},
      {"localArtifactsShouldBeCached", [](FileCache& c) { c.localArtifactsShouldBeCached = true; }},
      {"followHttpToHttpsRedirections", [](FileCache& c) { c.followHttpToHttpsRedirections = false; }},
      {"followHttpsToHttpRedirections", [](FileCache& c) { c.followHttpsToHttpRedirections = true; }},
      {"maxRedirections", [](FileCache& c) { c.maxRedirections = std::nullopt; }},
      {"sslRetry", [](FileCache& c) { c.sslRetry = 9; }},
      {"retry", [](FileCache& c) { c.retry = 9; }},
      {"bufferSize", [](FileCache& c) { c.bufferSize = 9; }},
      {"classLoaders", [](FileCache& c) { c.classLoaders.push_back(std::make_shared<HandlerScope>()); }},
      {"clock", [](FileCache& c) { c.clock = CacheClock([] { return std::int64_t{0}; }); }},
      {"retryBackoffInitialDelay", [](FileCache& c) { c.retryBackoffInitialDelay = Duration::ofMillis(11); }},
      {"retryBackoffMultiplier", [](FileCache& c) { c.retryBackoffMultiplier = 3.0; }},
  };
  for (const auto& [field, change] : changes) {
    // A fresh copy for each change, so that a difference can come only from the one field named in
    // the failure message.
    FileCache changed = base;
    change(changed);
    EXPECT_NE(changed, base) << field;
  }
}

TEST(FileCacheRecord, TextFormListsTheFieldsInOrder) {
  FileCache cache = FileCache::apply("/cache");
  cache.cachePolicies = {CachePolicy::LocalOnly, CachePolicy::FetchMissing};
  cache.checksums = {"SHA-1", std::nullopt};
  cache.credentials = {credentials::DirectCredentials::of("repo.example", "user", "secret")};
  // Durations print in nanoseconds: 5 ms becomes 5000000 ns here, and the 10 ms delay below
  // becomes 10000000 ns.
  cache.ttl = Duration::ofMillis(5);
  cache.maxRedirections = 20;
  cache.sslRetry = 3;
  cache.retry = 4;
  cache.bufferSize = 1024;
  cache.retryBackoffInitialDelay = Duration::ofMillis(10);
  cache.retryBackoffMultiplier = 2.0;
  const std::string text = cache.toString();
  EXPECT_EQ(text,
            "FileCache(/cache, List(LocalOnly, FetchMissing), List(Some(SHA-1), None), List(" +
                credentials::toString(cache.credentials.front()) +
                "), NopCacheLogger, FixedThreadPool, Some(5000000 ns), false, true, false, Some(20), 3, None, None, 4, "
                "1024, List(), SystemClock, 10000000 ns, 2.0, Task)");
  // The expected text takes the credentials from their own toString, so a password printed there
  // would match on both sides. This separate search is what catches it.
  EXPECT_EQ(text.find("secret"), std::string::npos) << text;
}

TEST(FileCacheRecord, DefaultCacheIsMadeOnceAndHasNoCredentials) {
  const FileCache& first = Cache::defaultCache();
  EXPECT_EQ(&first, &Cache::defaultCache());
  EXPECT_TRUE(first.credentials.empty());
  // Everything else is what FileCache::apply() gives.
  const FileCache applied = FileCache::apply();
  // Loggers compare by identity, so both sides are given the same one, and the applied credentials
  // are emptied. Whatever inequality is left then lies in another field.
  EXPECT_EQ(first.withLogger(applied.logger), applied.withCredentials({}).withLogger(applied.logger));
  EXPECT_EQ(applied.credentials, CacheDefaults::credentials());
}

}  // namespace
}  // namespace dirizada::cache
