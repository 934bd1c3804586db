#pragma once
// The shared download cache as the resolver sees it: given an artifact, a
// task that ends in its local file (downloaded, admitted to the cache and
// checked against a checksum) or in the reason it could not be had. Cache
// policies are tried in order; a corrupt file is removed and fetched again
// within a retry budget.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "dirizada/cache/artifact_error.h"
#include "dirizada/cache/cache_clock.h"
#include "dirizada/cache/cache_logger.h"
#include "dirizada/cache/cache_policy.h"
#include "dirizada/cache/duration.h"
#include "dirizada/cache/internal/download_result.h"
#include "dirizada/cache/internal/retry.h"
#include "dirizada/cache/protocol_handlers.h"
#include "dirizada/credentials/credentials.h"
#include "dirizada/util/artifact.h"
#include "dirizada/util/either_t.h"
#include "platform/concurrency.h"

namespace dirizada::cache {

class FileCache {
 public:
  using FileResult = util::EitherT<ArtifactErrorPtr, std::filesystem::path>;

  std::filesystem::path location;
  CachePolicies cachePolicies;
  /// None accepts a file without a checksum.
  std::vector<std::optional<std::string>> checksums;
  std::vector<credentials::Credentials> credentials;
  std::shared_ptr<CacheLogger> logger;
  std::shared_ptr<platform::FixedThreadPool> pool;
  std::optional<Duration> ttl;
  bool localArtifactsShouldBeCached = false;
  bool followHttpToHttpsRedirections = true;
  bool followHttpsToHttpRedirections = false;
  std::optional<std::int32_t> maxRedirections;
  std::int32_t sslRetry = 5;
  /// The budget of downloads again after a checksum failure.
  std::int32_t retry = 5;
  std::int32_t bufferSize = 1048576;
  /// The protocol-handler scopes searched for a URL's protocol, in order.
  HandlerScopes classLoaders;
  CacheClock clock = CacheClock::system();
  Duration retryBackoffInitialDelay = Duration::ofMillis(10);
  double retryBackoffMultiplier = 2.0;

  FileCache();

  /// Every setting at its process default, under the default cache directory.
  static FileCache apply();
  static FileCache apply(std::filesystem::path location);
  FileCache withLogger(std::shared_ptr<CacheLogger> value) const;
  FileCache withCredentials(std::vector<credentials::Credentials> value) const;

  /// Runs work on the pool.
  const platform::ExecutionContext& ec() const;
  /// At most `retry` attempts, pauses from retryBackoffInitialDelay growing
  /// by retryBackoffMultiplier: what repeats file work Windows refuses for a while.
  internal::Retry retry0() const { return {retry, retryBackoffInitialDelay, retryBackoffMultiplier}; }
  /// The artifact's local file, trying each cache policy in turn; only the
  /// last policy's error is reported.
  FileResult file(const util::Artifact& artifact) const { return file(artifact, retry); }
  FileResult file(const util::Artifact& artifact, std::int32_t budget) const;
  /// A fetch of texts: the file's text, or for a URL ending in "/.links" the
  /// names of the directory's entries, one per line; or the error's text.
  using Fetch = std::function<util::EitherT<std::string, std::string>(const util::Artifact&)>;
  /// Texts larger than this are refused rather than read and parsed.
  static constexpr std::size_t kMaxTextBytes = 16 << 20;
  /// One fetch per cache policy, in order.
  std::vector<Fetch> fetchs() const;

  /// The entries of every credentials source, read once.
  const std::vector<credentials::DirectCredentials>& allCredentials0() const;
  /// The checksum types whose files are fetched: checksums without none, once each.
  std::vector<std::string> actualChecksums() const;

  /// Field by field; the values computed once take no part.
  bool operator==(const FileCache&) const = default;
  /// "FileCache(" and the fields in order, the TLS settings no cache of
  /// this program has and the task operations included; passwords masked.
  std::string toString() const;

 private:
  // The steps of a lookup share one copy of the settings and one of the
  // artifact, made where the lookup starts: a copy at each step cost a warm
  // lookup dozens of allocations.
  using Snapshot = std::shared_ptr<const FileCache>;
  using ArtifactPtr = std::shared_ptr<const util::Artifact>;
  static FileResult filePerPolicy(const Snapshot& self, const ArtifactPtr& artifact, const CachePolicy* policy,
                                  std::int32_t budget);
  static FileResult filePerPolicy0(const Snapshot& self, const ArtifactPtr& artifact, const CachePolicy* policy,
                                   std::int32_t budget);
  /// The results of the artifact's URL and its checksum files under one policy.
  static util::Task<std::vector<internal::DownloadResult>> download(const Snapshot& self,
                                                                    const util::Artifact& artifact,
                                                                    const CachePolicy* policy);
  static util::EitherT<std::string, std::string> fetchPerPolicy(const Snapshot& self, const util::Artifact& artifact,
                                                                const CachePolicy* policy);
  /// The artifact with the authentication of its first matching credentials
  /// entry, unless it carries one already (then the same artifact).
  ArtifactPtr withSettledAuthentication(const ArtifactPtr& artifact) const;
  /// The corrupt-file handling of an error of filePerPolicy0.
  static util::Task<FileResult::Result> afterError(const Snapshot& self, const ArtifactPtr& artifact,
                                                   const CachePolicy* policy, std::int32_t budget,
                                                   ArtifactErrorPtr error);

  // What copies share: the values computed once.
  struct Shared;
  struct SharedValues {
    std::shared_ptr<Shared> values;
    bool operator==(const SharedValues&) const { return true; }
  };
  SharedValues shared_;
};

}  // namespace dirizada::cache
