/*
 * Pins how cache settings are derived from environment values, properties and built-in defaults.
 * Duration parsing is tested first because the time to live and the retry delay are both written
 * in that grammar. The CacheEnv functions take the environment value and the property value as a
 * pair, and the CacheDefaults "From" functions take a property set, so those tests leave the real
 * process settings alone. The last test does change the process-wide properties, and it needs the
 * retry count not to have been read earlier in the process.
 */
#include <gtest/gtest.h>

#include "dirizada/cache/cache_defaults.h"
#include "dirizada/cache/cache_env.h"
#include "dirizada/cache/duration.h"
#include "platform/properties.h"
#include "support/temp_dir.h"

namespace dirizada::cache {
namespace {

// Durations count nanoseconds, so a minute is 60 times 1,000,000,000.
constexpr std::int64_t kMinute = 60000000000;

TEST(Duration, SettingsGrammar) {
  // Zero may stand without a unit, and signs, fractions and a blank before the unit are accepted:
  // "1.5s" gives 1500 ms. The escaped bytes are the UTF-8 micro sign, so that row gives 3000 ns.
  const struct {
    const char* text;
    Duration duration;
  } accepted[] = {
      {"Inf", {Duration::Kind::PlusInf, 0}},
      {"+Inf", {Duration::Kind::PlusInf, 0}},
      {"Duration.MinusInf", {Duration::Kind::MinusInf, 0}},
      {"-Inf", {Duration::Kind::MinusInf, 0}},
      {"Duration.Undefined", {Duration::Kind::Undefined, 0}},
      {"0", Duration::ofNanos(0)},
      {"000", Duration::ofNanos(0)},
      {"1 h", Duration::ofNanos(60 * kMinute)},
      {"2days", Duration::ofNanos(2 * 24 * 60 * kMinute)},
      {"-5min", Duration::ofNanos(-5 * kMinute)},
      {"10 minutes", Duration::ofNanos(10 * kMinute)},
      {"250ms", Duration::ofMillis(250)},
      {"1.5s", Duration::ofMillis(1500)},
      {"3\xC2\xB5s", Duration::ofNanos(3000)},
      {"7 nanos", Duration::ofNanos(7)},
  };
  for (const auto& c : accepted) {
    SCOPED_TRACE(c.text);
    const auto parsed = Duration::parse(c.text);
    // The streamed left() is evaluated only when the assertion fails, so it is not called on a
    // right value.
    ASSERT_TRUE(parsed.isRight()) << parsed.left();
    EXPECT_EQ(parsed.right(), c.duration);
  }
  // A nonzero number needs a unit, units are case-sensitive and a leading blank is refused.
  // 999999999999 days is about 8.6e25 ns, far above the 64-bit limit of about 9.2e18, and is
  // reported as a format error instead of wrapping.
  for (const char* text : {"10", "5 MINUTES", " 0", "inf", "", "abc", "1.2.3s", "999999999999 days", "1 ds"}) {
    SCOPED_TRACE(text);
    const auto parsed = Duration::parse(text);
    ASSERT_TRUE(parsed.isLeft());
    EXPECT_EQ(parsed.left(), "format error " + std::string(text));
  }
}

TEST(CacheEnv, TtlTakesTheFirstValueThatParses) {
  const auto ttl = [](std::optional<std::string> env, std::optional<std::string> prop) {
    return CacheEnv::defaultTtl({std::move(env), std::move(prop)});
  };
  EXPECT_EQ(ttl("Inf", std::nullopt)->kind, Duration::Kind::PlusInf);
  // An environment value that does not parse gives way to the property instead of ending the
  // search.
  EXPECT_EQ(ttl("not a duration", "1h"), Duration::ofNanos(60 * kMinute));
  // "10" lacks a unit, so it does not parse, and with no property left the 24 hour default
  // applies.
  EXPECT_EQ(ttl("10", std::nullopt), Duration::ofNanos(24 * 60 * kMinute));
  EXPECT_EQ(ttl(std::nullopt, std::nullopt), Duration::ofNanos(24 * 60 * kMinute));
}

TEST(CacheEnv, ModeFallsThroughWithWarnings) {
  // An empty environment value is passed over silently. A list with one bad word is dropped whole,
  // so "offline,nope" does not keep offline. A list of no policies, such as ",", has its own
  // warning. When nothing usable remains, the built-in pair of policies is returned.
  const struct {
    std::optional<std::string> env;
    std::optional<std::string> prop;
    const char* policies;
    const char* warning;
  } cases[] = {
      {"offline,missing", std::nullopt, "List(LocalOnly, FetchMissing)", ""},
      {"pure", std::nullopt, "List(NoChanging.LocalOnly, NoChanging.FetchMissing)", ""},
      {"", "update", "List(Update)", ""},
      {"offline,nope", "update", "List(Update)",
       "Warning: unrecognized mode in DIRIZADA_MODE environment variable, ignoring it.\n"},
      {",", std::nullopt, "List(LocalUpdateChanging, FetchMissing)",
       "Warning: no mode found in DIRIZADA_MODE environment variable, ignoring it.\n"},
      {std::nullopt, "Offline", "List(LocalUpdateChanging, FetchMissing)",
       "Warning: unrecognized mode in Java property dirizada.mode, ignoring it.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.policies);
    ::testing::internal::CaptureStderr();
    const CachePolicies policies = CacheEnv::defaultCachePolicies({c.env, c.prop});
    // Comparing with an empty warning also proves that the accepted rows print nothing. The
    // capture has to end here before the next round starts another.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.warning);
    EXPECT_EQ(textOf(policies), c.policies);
  }
}

TEST(CacheEnv, LocationsAndFiles) {
  // An empty environment value counts as set for a location, unlike for the mode, so the property
  // is not consulted.
  EXPECT_EQ(CacheEnv::defaultCacheLocation({"", "/prop"}), "");
  EXPECT_EQ(CacheEnv::defaultCacheLocation({std::nullopt, "/prop/cache"}), "/prop/cache");
  EXPECT_EQ(CacheEnv::defaultArchiveCacheLocation({"/env/arc", "/prop"}), "/env/arc");
  EXPECT_EQ(CacheEnv::defaultConfFiles({"/etc/conf.json", std::nullopt}),
            std::vector<std::filesystem::path>{"/etc/conf.json"});
  EXPECT_TRUE(CacheEnv::isPropFile("/home/u/creds.properties"));
  EXPECT_TRUE(CacheEnv::isPropFile("file:///home/u/creds.properties"));
  // The ending alone does not decide: a drive-letter path is refused although it ends in
  // .properties, while an absolute slash path and a file URL are taken.
  EXPECT_FALSE(CacheEnv::isPropFile("C:\\creds.properties"));
  EXPECT_FALSE(CacheEnv::isPropFile("host user:password"));
}

TEST(CacheDefaults, PropertyOnlySettings) {
  // The returned pointer is a temporary that lives until the end of the full expression, so
  // dereferencing it in the call argument is valid.
  const auto with = [](std::initializer_list<std::pair<const char*, const char*>> entries) {
    auto properties = std::make_unique<platform::Properties>();
    for (const auto& [name, value] : entries) properties->set(name, value);
    return properties;
  };
  // A negative count falls back to the default of 5, while 0 is a real setting and is kept.
  EXPECT_EQ(CacheDefaults::retryCountFrom(*with({{"dirizada.exception-retry", "-1"}})), 5);
  EXPECT_EQ(CacheDefaults::retryCountFrom(*with({{"dirizada.exception-retry", "0"}})), 0);
  // The specific property is asked first; "abc" does not parse, so the general one supplies 3. A
  // parsable "0" ends the search, as the next check shows.
  EXPECT_EQ(
      CacheDefaults::maxRedirectionsFrom(*with({{"dirizada.http.maxRedirects", "abc"}, {"http.maxRedirects", "3"}})),
      3);
  EXPECT_EQ(
      CacheDefaults::maxRedirectionsFrom(*with({{"dirizada.http.maxRedirects", "0"}, {"http.maxRedirects", "3"}})), 0);
  EXPECT_EQ(CacheDefaults::maxRedirectionsFrom(*with({})), 20);
  // A leading blank spoils an integer and gives the default of 6, but a plus sign is accepted.
  EXPECT_EQ(CacheDefaults::concurrentDownloadCountFrom(*with({{"dirizada.parallel-download-count", " 4"}})), 6);
  EXPECT_EQ(CacheDefaults::concurrentDownloadCountFrom(*with({{"dirizada.parallel-download-count", "+4"}})), 4);
  // Zero and NaN are unusable as multipliers and give 2.0. Blanks around the number are tolerated
  // here, unlike for the integers.
  EXPECT_EQ(CacheDefaults::retryBackoffMultiplierFrom(*with({{"dirizada.exception-retry-backoff-multiplier", "0"}})),
            2.0);
  EXPECT_EQ(
      CacheDefaults::retryBackoffMultiplierFrom(*with({{"dirizada.exception-retry-backoff-multiplier", " 1.5 "}})),
      1.5);
  EXPECT_EQ(CacheDefaults::retryBackoffMultiplierFrom(*with({{"dirizada.exception-retry-backoff-multiplier", "NaN"}})),
            2.0);
  const char* delay = "dirizada.exception-retry-backoff-initial-delay";
  // The delay has to be finite, so "Inf" parses as a duration yet still yields the 10 ms default.
  // Zero is allowed.
  EXPECT_EQ(CacheDefaults::retryBackoffInitialDelayFrom(*with({{delay, "Inf"}})), Duration::ofMillis(10));
  EXPECT_EQ(CacheDefaults::retryBackoffInitialDelayFrom(*with({{delay, "250ms"}})), Duration::ofMillis(250));
  EXPECT_EQ(CacheDefaults::retryBackoffInitialDelayFrom(*with({{delay, "1 s"}})), Duration::ofMillis(1000));
  EXPECT_EQ(CacheDefaults::retryBackoffInitialDelayFrom(*with({{delay, "0"}})), Duration::ofNanos(0));
}

TEST(CacheDefaults, KeptAfterTheFirstRead) {
  // The property must be set before the first retryCount() call, because that call fixes the value
  // for the rest of the process; the later "4" has no effect.
  platform::Properties::process().set("dirizada.exception-retry", "3");
  EXPECT_EQ(CacheDefaults::retryCount(), 3);
  platform::Properties::process().set("dirizada.exception-retry", "4");
  EXPECT_EQ(CacheDefaults::retryCount(), 3);
  EXPECT_EQ(CacheDefaults::ttl(), Duration::ofNanos(24 * 60 * kMinute));
  // The empty entry comes last, which lets an artifact pass without a checksum once SHA-1 could
  // not be had.
  EXPECT_EQ(CacheDefaults::checksums(), (std::vector<std::optional<std::string>>{"SHA-1", std::nullopt}));
}

}  // namespace
}  // namespace dirizada::cache
