#pragma once
// The record through which the file cache hands one artifact and one cache
// policy to the download engine: the artifact, where the cache lies and every
// transfer setting. Also the side files the engine keeps beside a cache file.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dirizada/cache/cache_clock.h"
#include "dirizada/cache/cache_logger.h"
#include "dirizada/cache/cache_policy.h"
#include "dirizada/cache/duration.h"
#include "dirizada/cache/internal/retry.h"
#include "dirizada/cache/protocol_handlers.h"
#include "dirizada/credentials/direct_credentials.h"
#include "dirizada/util/artifact.h"
#include "platform/concurrency.h"

namespace dirizada::cache::internal {

struct Downloader {
  util::Artifact artifact;
  const CachePolicy* cachePolicy = CachePolicy::FetchMissing;
  std::filesystem::path location;
  std::vector<std::string> actualChecksums;
  using CredentialsTask = std::function<std::vector<credentials::DirectCredentials>()>;
  /// Run before each remote step; the cache computes the list once. None gives no credentials.
  std::shared_ptr<const CredentialsTask> allCredentials;
  std::shared_ptr<CacheLogger> logger = std::make_shared<NopCacheLogger>();
  std::shared_ptr<platform::FixedThreadPool> pool;
  std::optional<Duration> ttl;
  bool localArtifactsShouldBeCached = false;
  bool followHttpToHttpsRedirections = false;
  bool followHttpsToHttpRedirections = false;
  std::optional<std::int32_t> maxRedirections = 20;
  std::int32_t sslRetry = 5;
  std::int32_t bufferSize = 1048576;
  HandlerScopes classLoaders;
  CacheClock clock = CacheClock::system();
  std::int32_t retry = 5;
  Duration retryBackoffInitialDelay = Duration::ofMillis(10);
  double retryBackoffMultiplier = 2.0;

  /// The artifact may change, or asks for its errors to be remembered.
  bool cacheErrors() const;
  /// The policy the engine acts on, given whether the artifact may change.
  const CachePolicy* effectivePolicy() const;
  Retry retryPolicy() const { return Retry{retry, retryBackoffInitialDelay, retryBackoffMultiplier}; }
  /// The artifact URL, "." and the checksum type lower-cased without "-".
  std::string fallbackUrl(const std::string& sumType) const;
  /// The credentials list of allCredentials, run now.
  std::vector<credentials::DirectCredentials> credentialsNow() const;

  bool operator==(const Downloader&) const = default;
  /// "Downloader(" and the fields in order, the TLS settings no cache of
  /// this program has and the task operations included.
  std::string toString() const;

  /// D/.N.checked: its time is when N was last confirmed up to date.
  static std::filesystem::path ttlFile(const std::filesystem::path& file);
  /// D/.N.error: its existence remembers a permanent "not found".
  static std::filesystem::path errFile(const std::filesystem::path& file);
};

}  // namespace dirizada::cache::internal
