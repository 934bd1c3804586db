#pragma once
// The default of every file cache and download engine setting, each computed
// from the environment and the process properties on first use and kept for
// the rest of the process. The `...From` operations compute a setting afresh
// from a given property store.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dirizada/cache/cache_policy.h"
#include "dirizada/cache/duration.h"
#include "dirizada/credentials/credentials.h"

namespace platform {
class FixedThreadPool;
class Properties;
}  // namespace platform

namespace dirizada::cache {

struct CacheDefaults {
  static constexpr std::int32_t defaultMaxRedirections = 20;
  static constexpr std::int64_t defaultRetryBackoffInitialDelayMs = 10;

  static const std::filesystem::path& location();
  static const std::filesystem::path& archiveCacheLocation();
  static const CachePolicies& cachePolicies();
  /// "SHA-1", then none (accept without a checksum).
  static const std::vector<std::optional<std::string>>& checksums();
  static std::int32_t bufferSize() { return 1048576; }
  static const std::optional<Duration>& ttl();
  /// Computed again on the next call when reading the sources fails.
  static const std::vector<credentials::Credentials>& credentials();
  static std::int32_t concurrentDownloadCount();
  /// The download pool: concurrentDownloadCount threads "dirizada-pool-N-thread-M".
  static const std::shared_ptr<platform::FixedThreadPool>& pool();
  static std::optional<std::int32_t> maxRedirections();
  static std::int32_t retryCount();
  static Duration retryBackoffInitialDelay();
  static double retryBackoffMultiplier();

  /// "dirizada.parallel-download-count", else 6.
  static std::int32_t concurrentDownloadCountFrom(const platform::Properties& properties);
  /// "dirizada.http.maxRedirects", else "http.maxRedirects", when 0 or more; else 20.
  static std::optional<std::int32_t> maxRedirectionsFrom(const platform::Properties& properties);
  /// "dirizada.exception-retry" when 0 or more, else 5.
  static std::int32_t retryCountFrom(const platform::Properties& properties);
  /// "dirizada.exception-retry-backoff-initial-delay" when a finite duration, else 10 ms.
  static Duration retryBackoffInitialDelayFrom(const platform::Properties& properties);
  /// "dirizada.exception-retry-backoff-multiplier" when above 0, else 2.0.
  static double retryBackoffMultiplierFrom(const platform::Properties& properties);
};

}  // namespace dirizada::cache
