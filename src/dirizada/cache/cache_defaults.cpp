/*
 * Supplies default settings in two layers. The accessors without parameters keep their value in a
 * function-local static, which C++ initialises once even when several threads arrive together;
 * changes to the environment or properties after that first use go unnoticed. Paths, policies,
 * lifetime and credentials are worked out by CacheEnv, while the numeric settings and the retry
 * delay come from the ...From functions here. Those fall back to a built-in default, without a
 * message, when the text does not parse. Asking for the pool also fixes the download count, which
 * sets its size.
 */
#include "dirizada/cache/cache_defaults.h"

#include <cmath>
#include <cstdlib>

#include "dirizada/cache/cache_env.h"
#include "dirizada/cache/internal/thread_util.h"
#include "platform/properties.h"

namespace dirizada::cache {
namespace {

// A signed decimal 32-bit integer and nothing else: no blanks, no other base.
std::optional<std::int32_t> integerProperty(const platform::Properties& properties, const char* name) {
  const std::optional<std::string> text = properties.get(name);
  if (!text || text->empty()) return std::nullopt;
  const std::size_t digits = (*text)[0] == '+' || (*text)[0] == '-' ? 1 : 0;
  // A sign with no digits after it is refused. The limit of 12 characters leaves room for
  // "-2147483648" (11) and keeps the sum below far from overflowing 64 bits; longer text is
  // refused even when it is only padded with zeros.
  if (digits == text->size() || text->size() > 12) return std::nullopt;
  std::int64_t value = 0;
  for (std::size_t i = digits; i < text->size(); ++i) {
    if ((*text)[i] < '0' || (*text)[i] > '9') return std::nullopt;
    value = value * 10 + ((*text)[i] - '0');
  }
  if ((*text)[0] == '-') value = -value;
  // The range is tested after the sign is applied, so "-2147483648" passes and "2147483648" does
  // not.
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

// Decimal notation after trimming controls and blanks; "NaN" and
// "Infinity", optionally signed, count as numbers.
std::optional<double> doubleProperty(const platform::Properties& properties, const char* name) {
  std::optional<std::string> text = properties.get(name);
  if (!text) return std::nullopt;
  std::string_view trimmed = *text;
  while (!trimmed.empty() && static_cast<unsigned char>(trimmed.front()) <= ' ') trimmed.remove_prefix(1);
  while (!trimmed.empty() && static_cast<unsigned char>(trimmed.back()) <= ' ') trimmed.remove_suffix(1);
  std::string_view unsigned_ = trimmed;
  if (!unsigned_.empty() && (unsigned_[0] == '+' || unsigned_[0] == '-')) unsigned_.remove_prefix(1);
  if (unsigned_ == "NaN") return std::nan("");
  // A match means the trimmed text is not empty, so its first character can be read for the sign.
  if (unsigned_ == "Infinity") return trimmed[0] == '-' ? -INFINITY : INFINITY;
  // strtod by itself would also take hexadecimal such as "0x1p3" and spellings such as "inf", so
  // other characters are ruled out before it runs.
  if (unsigned_.empty() || unsigned_.find_first_not_of("0123456789.eE+-") != std::string_view::npos) {
    return std::nullopt;
  }
  // strtod needs a terminated string, which a string_view does not promise.
  const std::string number(trimmed);
  char* end = nullptr;
  const double value = std::strtod(number.c_str(), &end);
  // strtod stops at the first character it cannot use: "1.5e" ends after "1.5" and "1-2" after
  // "1". Only text consumed to its end is a number.
  if (end != number.c_str() + number.size()) return std::nullopt;
  return value;
}

}  // namespace

const std::filesystem::path& CacheDefaults::location() {
  static const std::filesystem::path value = CacheEnv::defaultCacheLocation(CacheEnv::cache().read());
  return value;
}

const std::filesystem::path& CacheDefaults::archiveCacheLocation() {
  static const std::filesystem::path value = CacheEnv::defaultArchiveCacheLocation(CacheEnv::archiveCache().read());
  return value;
}

const CachePolicies& CacheDefaults::cachePolicies() {
  static const CachePolicies value = CacheEnv::defaultCachePolicies(CacheEnv::mode().read());
  return value;
}

const std::vector<std::optional<std::string>>& CacheDefaults::checksums() {
  static const std::vector<std::optional<std::string>> value = {"SHA-1", std::nullopt};
  return value;
}

const std::optional<Duration>& CacheDefaults::ttl() {
  static const std::optional<Duration> value = CacheEnv::defaultTtl(CacheEnv::ttl().read());
  return value;
}

const std::vector<credentials::Credentials>& CacheDefaults::credentials() {
  static const std::vector<credentials::Credentials> value = CacheEnv::defaultCredentials(
      CacheEnv::credentials().read(), CacheEnv::confFile().read(), CacheEnv::configDir().read());
  return value;
}

std::int32_t CacheDefaults::concurrentDownloadCount() {
  static const std::int32_t value = concurrentDownloadCountFrom(platform::Properties::process());
  return value;
}

const std::shared_ptr<platform::FixedThreadPool>& CacheDefaults::pool() {
  // The static holds a reference of its own, so the pool stays alive when callers drop theirs.
  static const std::shared_ptr<platform::FixedThreadPool> value =
      internal::ThreadUtil::fixedThreadPool(concurrentDownloadCount());
  return value;
}

std::optional<std::int32_t> CacheDefaults::maxRedirections() {
  static const std::optional<std::int32_t> value = maxRedirectionsFrom(platform::Properties::process());
  return value;
}

std::int32_t CacheDefaults::retryCount() {
  static const std::int32_t value = retryCountFrom(platform::Properties::process());
  return value;
}

Duration CacheDefaults::retryBackoffInitialDelay() {
  static const Duration value = retryBackoffInitialDelayFrom(platform::Properties::process());
  return value;
}

double CacheDefaults::retryBackoffMultiplier() {
  static const double value = retryBackoffMultiplierFrom(platform::Properties::process());
  return value;
}

std::int32_t CacheDefaults::concurrentDownloadCountFrom(const platform::Properties& properties) {
  return integerProperty(properties, "dirizada.parallel-download-count").value_or(6);
}

std::optional<std::int32_t> CacheDefaults::maxRedirectionsFrom(const platform::Properties& properties) {
  for (const char* name : {"dirizada.http.maxRedirects", "http.maxRedirects"}) {
    // A malformed or negative value does not end the search: with "-1" under the first name, the
    // second is still consulted.
    if (const auto value = integerProperty(properties, name); value && *value >= 0) return value;
  }
  // Both exits return a value, so the optional is never empty here.
  return defaultMaxRedirections;
}

std::int32_t CacheDefaults::retryCountFrom(const platform::Properties& properties) {
  const auto value = integerProperty(properties, "dirizada.exception-retry");
  // Zero is a valid count and is kept; only a negative or unreadable value turns into 5.
  return value && *value >= 0 ? *value : 5;
}

Duration CacheDefaults::retryBackoffInitialDelayFrom(const platform::Properties& properties) {
  if (const auto text = properties.get("dirizada.exception-retry-backoff-initial-delay")) {
    const auto parsed = Duration::parse(*text);
    // Text can parse and still denote an infinite duration, which is no use as a delay, so it
    // gives way to the default as well.
    if (parsed.isRight() && parsed.right().isFinite()) return parsed.right();
  }
  return Duration::ofMillis(defaultRetryBackoffInitialDelayMs);
}

double CacheDefaults::retryBackoffMultiplierFrom(const platform::Properties& properties) {
  const auto value = doubleProperty(properties, "dirizada.exception-retry-backoff-multiplier");
  // A comparison with NaN is false, so the "NaN" that doubleProperty accepts ends up as 2.0, like
  // zero and negative numbers.
  return value && *value > 0 ? *value : 2.0;
}

}  // namespace dirizada::cache
