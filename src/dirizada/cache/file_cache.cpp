/*
 * Turns a cache's settings into tasks that yield an artifact's local file or an error. file()
 * snapshots the settings, settles the authentication and chains filePerPolicy0 over the policies.
 * Within one policy, download() fetches the artifact and its checksum files, chooseChecksum picks
 * the entry to check, and validateChecksum runs on the pool. Failures go to afterError, which may
 * remove files and call filePerPolicy0 again with a smaller budget. The execution context and the
 * credentials list are computed once under a mutex and shared by plain copies, while withLogger
 * and withCredentials start afresh.
 */
#include "dirizada/cache/file_cache.h"

#include <algorithm>

#include "dirizada/cache/auxiliary_files.h"
#include "dirizada/cache/cache_defaults.h"
#include "dirizada/cache/checksum_validation.h"
#include "dirizada/cache/internal/at_once.h"
#include "dirizada/cache/internal/per_artifact.h"
#include "dirizada/cache/record_fields.h"
#include "platform/fs.h"
#include "platform/record_text.h"

namespace dirizada::cache {

// What copies of one record share: the values computed once.
struct FileCache::Shared {
  // Guards both values below and is held while either is computed, so concurrent first callers
  // wait instead of computing it twice.
  std::mutex guard;
  std::optional<std::vector<credentials::DirectCredentials>> allCredentials;
  std::optional<platform::ExecutionContext> ec;
};

namespace {

using internal::DownloadResult;

}  // namespace

FileCache::FileCache() : shared_{std::make_shared<Shared>()} {}

FileCache FileCache::apply() { return apply(CacheDefaults::location()); }

FileCache FileCache::apply(std::filesystem::path location) {
  // The new cache has its own Shared, so pool and credentials are set here before any ec() or
  // allCredentials0() call can fix values derived from them.
  FileCache cache;
  cache.location = std::move(location);
  cache.cachePolicies = CacheDefaults::cachePolicies();
  cache.checksums = CacheDefaults::checksums();
  cache.credentials = CacheDefaults::credentials();
  cache.logger = std::make_shared<NopCacheLogger>();
  cache.pool = CacheDefaults::pool();
  cache.ttl = CacheDefaults::ttl();
  cache.maxRedirections = CacheDefaults::maxRedirections();
  cache.sslRetry = CacheDefaults::retryCount();
  cache.retry = CacheDefaults::retryCount();
  cache.bufferSize = CacheDefaults::bufferSize();
  cache.retryBackoffInitialDelay = CacheDefaults::retryBackoffInitialDelay();
  cache.retryBackoffMultiplier = CacheDefaults::retryBackoffMultiplier();
  return cache;
}

FileCache FileCache::withLogger(std::shared_ptr<CacheLogger> value) const {
  FileCache copy = *this;
  copy.logger = std::move(value);
  copy.shared_ = {std::make_shared<Shared>()};
  return copy;
}

FileCache FileCache::withCredentials(std::vector<credentials::Credentials> value) const {
  FileCache copy = *this;
  copy.credentials = std::move(value);
  // A shared allCredentials may already hold the entries of the old sources; a fresh Shared makes
  // the copy read the new ones.
  copy.shared_ = {std::make_shared<Shared>()};
  return copy;
}

const platform::ExecutionContext& FileCache::ec() const {
  std::lock_guard lock(shared_.values->guard);
  // The context keeps the pool of the first copy that asks. The returned reference points into
  // Shared, so it stays valid while a cache holding that Shared lives.
  if (!shared_.values->ec) shared_.values->ec.emplace(pool);
  return *shared_.values->ec;
}

const std::vector<credentials::DirectCredentials>& FileCache::allCredentials0() const {
  std::lock_guard lock(shared_.values->guard);
  if (!shared_.values->allCredentials) {
    // Built in a local list and stored only once the sources are all read, so one that throws
    // leaves nothing cached and the next call starts over. Sources keep their order, which decides
    // the match in withSettledAuthentication.
    std::vector<credentials::DirectCredentials> all;
    for (const auto& source : credentials) {
      for (auto& entry : credentials::get(source)) all.push_back(std::move(entry));
    }
    shared_.values->allCredentials = std::move(all);
  }
  return *shared_.values->allCredentials;
}

std::string FileCache::toString() const {
  std::string credentialsText = "List(";
  for (std::size_t i = 0; i < credentials.size(); ++i) {
    credentialsText += (i ? ", " : "") + credentials::toString(credentials[i]);
  }
  credentialsText += ")";
  return "FileCache(" + location.string() + ", " + textOf(cachePolicies) + ", " + platform::textOf(checksums) + ", " +
         credentialsText + ", " + logger->toString() + ", " + poolText(pool) + ", " + platform::textOf(ttl) + ", " +
         platform::textOf(localArtifactsShouldBeCached) + ", " + platform::textOf(followHttpToHttpsRedirections) +
         ", " + platform::textOf(followHttpsToHttpRedirections) + ", " + platform::textOf(maxRedirections) + ", " +
         std::to_string(sslRetry) + ", None, None, " + std::to_string(retry) + ", " + std::to_string(bufferSize) +
         ", " + handlerScopesText(classLoaders) + ", " + clock.toString() + ", " + retryBackoffInitialDelay.toString() +
         ", " + doubleText(retryBackoffMultiplier) + ", Task)";
}

std::vector<std::string> FileCache::actualChecksums() const {
  std::vector<std::string> types;
  for (const auto& sumType : checksums) {
    // The linear search keeps the order of first appearance: SHA-1, none, MD5, SHA-1 gives SHA-1,
    // MD5.
    if (sumType && std::find(types.begin(), types.end(), *sumType) == types.end()) types.push_back(*sumType);
  }
  return types;
}

FileCache::FileResult FileCache::file(const util::Artifact& artifact, std::int32_t budget) const {
  // Refused when file() is called, before a task exists, since front() below needs at least one
  // policy.
  if (cachePolicies.empty()) throw platform::Failure(platform::kIllegalArgumentException, "no cache policy");
  // The tasks can outlive this object, so they hold the copy; later changes to this cache's
  // settings do not reach them.
  const Snapshot self = std::make_shared<const FileCache>(*this);
  // One deferred step readies the logger and settles the authentication,
  // which is the same for every policy: each step is a hand-off between
  // threads, and a download of a small file costs little more than a few.
  const auto settled =
      util::Task<ArtifactPtr>::delay([self, artifact = std::make_shared<const util::Artifact>(artifact)] {
        self->logger->checkInitialized();
        return self->withSettledAuthentication(artifact);
      });
  return FileResult(settled.flatMap([self, budget](const ArtifactPtr& settledArtifact) {
    FileResult result = filePerPolicy0(self, settledArtifact, self->cachePolicies.front(), budget);
    for (std::size_t i = 1; i < self->cachePolicies.size(); ++i) {
      const CachePolicy* policy = self->cachePolicies[i];
      // The lambda delays building the next policy's task until the result so far is an error.
      // Each policy starts with the full budget, whatever the earlier ones spent.
      result = result.orElse(
          [self, settledArtifact, policy, budget] { return filePerPolicy0(self, settledArtifact, policy, budget); });
    }
    return result.computation();
  }));
}

FileCache::ArtifactPtr FileCache::withSettledAuthentication(const ArtifactPtr& artifact) const {
  if (artifact->authentication) return artifact;
  // The first match wins. It is settled before the download because CacheLocation::fileOf passes
  // the user into the path, and the checksum check and afterError must arrive at the same file.
  for (const auto& entry : allCredentials0()) {
    if (entry.autoMatches(artifact->url, std::nullopt)) {
      return std::make_shared<const util::Artifact>(artifact->withAuthentication(entry.authentication()));
    }
  }
  return artifact;
}

FileCache::FileResult FileCache::filePerPolicy(const Snapshot& self, const ArtifactPtr& artifact,
                                               const CachePolicy* policy, std::int32_t budget) {
  // filePerPolicy0 expects settled authentication, so this entry for a single policy settles it
  // first; credentials are read when the task runs, not when it is built.
  return FileResult(util::Task<ArtifactPtr>::delay([self, artifact] {
                      return self->withSettledAuthentication(artifact);
                    }).flatMap([self, policy, budget](const ArtifactPtr& settled) {
    return filePerPolicy0(self, settled, policy, budget).computation();
  }));
}

util::Task<std::vector<DownloadResult>> FileCache::download(const Snapshot& self, const util::Artifact& artifact,
                                                            const CachePolicy* policy) {
  auto downloader = std::make_shared<internal::Downloader>();
  downloader->artifact = artifact;
  downloader->cachePolicy = policy;
  downloader->location = self->location;
  downloader->actualChecksums = self->actualChecksums();
  // Handed over as a callback that keeps the snapshot alive, so the list is fetched only when the
  // callback is called.
  downloader->allCredentials =
      std::make_shared<const internal::Downloader::CredentialsTask>([self] { return self->allCredentials0(); });
  downloader->logger = self->logger;
  downloader->pool = self->pool;
  downloader->ttl = self->ttl;
  downloader->localArtifactsShouldBeCached = self->localArtifactsShouldBeCached;
  downloader->followHttpToHttpsRedirections = self->followHttpToHttpsRedirections;
  downloader->followHttpsToHttpRedirections = self->followHttpsToHttpRedirections;
  downloader->maxRedirections = self->maxRedirections;
  downloader->sslRetry = self->retry;
  downloader->bufferSize = self->bufferSize;
  downloader->classLoaders = self->classLoaders;
  downloader->clock = self->clock;
  // The engine's own retries follow the process defaults.
  downloader->retry = CacheDefaults::retryCount();
  downloader->retryBackoffInitialDelay = CacheDefaults::retryBackoffInitialDelay();
  downloader->retryBackoffMultiplier = CacheDefaults::retryBackoffMultiplier();
  return internal::PerArtifact::download(downloader);
}

FileCache::FileResult FileCache::filePerPolicy0(const Snapshot& self, const ArtifactPtr& artifact,
                                                const CachePolicy* policy, std::int32_t budget) {
  using Result = FileResult::Result;
  // The combination of the results and the corrupt-file handling run as one
  // step after the download (at once after one decided from the cache's
  // files), and a checksum check as one more.
  return FileResult(internal::thenAtOnce(
      download(self, *artifact, policy), [self, artifact, policy, budget](const std::vector<DownloadResult>& results) {
        const auto failed = [&](ArtifactErrorPtr error) {
          return afterError(self, artifact, policy, budget, std::move(error));
        };
        // The first result is the artifact's own, so the list must not be empty. If the artifact
        // itself failed, the checksum results are not looked at.
        const DownloadResult& main = results.front();
        if (main.errorOpt) return failed(main.errorOpt);
        std::map<std::string, ArtifactErrorPtr> downloads;
        for (const DownloadResult& result : results) downloads[result.url] = result.errorOpt;
        const auto candidates = checksumCandidates(*artifact, self->checksums, downloads);
        const auto chosen = chooseChecksum(candidates);
        if (!chosen) return failed(checksumErrors(candidates));
        if (!chosen->sumType) return util::Task<Result>::point(util::Right(main.file));
        const std::string sumType = *chosen->sumType;
        // Copied, since the results are only lent to this lambda and the check runs later on the
        // pool.
        const std::filesystem::path file = main.file;
        const CacheLocation cache{self->location, self->localArtifactsShouldBeCached, self->retry0()};
        return util::Task<Result>::schedule(self->pool,
                                            [cache, artifact, sumType, file]() -> Result {
                                              if (ArtifactErrorPtr error = validateChecksum(cache, *artifact, sumType))
                                                return util::Left(error);
                                              return util::Right(file);
                                            })
            .flatMap([self, artifact, policy, budget](const Result& checked) {
              // A failed check goes to afterError and not to the next candidate, so in this round
              // a mismatch under one type is not overridden by another type or by the unchecked
              // entry.
              if (checked.isRight()) return util::Task<Result>::point(checked);
              return afterError(self, artifact, policy, budget, checked.left());
            });
      }));
}

// Decides whether an error earns another round under the same policy. Only a wrong or missing
// checksum does, and each round spends one unit of budget: starting from 2, the download step runs
// with 2, 1 and 0, three times at most, before the error is returned.
util::Task<FileCache::FileResult::Result> FileCache::afterError(const Snapshot& self, const ArtifactPtr& artifact,
                                                                const CachePolicy* policy, std::int32_t budget,
                                                                ArtifactErrorPtr error) {
  using Result = FileResult::Result;
  if (const auto wrong = asKind<WrongChecksum>(error)) {
    const CacheLocation cache{self->location, self->localArtifactsShouldBeCached, self->retry0()};
    const std::filesystem::path file = cache.fileOf(artifact->url, *artifact);
    const std::filesystem::path sumFile = wrong->sumFile();
    // liesInCache must accept both files before either is removed; otherwise, or with no budget
    // left, the mismatch is returned and the files stay.
    if (budget >= 1 && liesInCache(self->location, file) && liesInCache(self->location, sumFile)) {
      return util::Task<std::monostate>::schedule(self->pool,
                                                  [self, artifact, file, sumFile, error] {
                                                    // The checksum file goes too, as a mismatch does not
                                                    // tell which of the two is damaged. Errors of these
                                                    // two removals are ignored, so a file already gone
                                                    // does not stop the new round.
                                                    std::error_code ignored;
                                                    std::filesystem::remove(file, ignored);
                                                    std::filesystem::remove(sumFile, ignored);
                                                    clearAuxiliaryFiles(file);
                                                    self->logger->removedCorruptFile(artifact->url,
                                                                                     error->description());
                                                    return std::monostate{};
                                                  })
          .flatMap([self, artifact, policy, budget](std::monostate) {
            // Chained after the removal step, so the new round does not start while the rejected
            // files are still being deleted.
            return filePerPolicy0(self, artifact, policy, budget - 1).computation();
          });
    }
  } else if (error->kind() == ArtifactError::Kind::ChecksumNotFound && budget >= 1) {
    // Nothing was compared, so nothing is removed; the round is just repeated with one unit less.
    return filePerPolicy0(self, artifact, policy, budget - 1).computation();
  }
  return util::Task<Result>::point(util::Left(std::move(error)));
}

}  // namespace dirizada::cache
