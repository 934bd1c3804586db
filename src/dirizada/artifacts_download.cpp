// The download of an artifact request's files: batch after batch, all
// files of a batch at once, every failure gathered into one error.

#include <algorithm>
#include <unordered_map>

#include "dirizada/artifacts.h"
#include "dirizada/failures.h"

namespace dirizada {

namespace {

using Outcome = util::Either<cache::ArtifactErrorPtr, std::filesystem::path>;
using Downloaded = std::vector<std::pair<util::Artifact, Outcome>>;

// Each outcome carries its failure as a Left value beside its artifact, so a failed download is
// recorded with the others of the batch and judged later.
util::Task<Downloaded> downloadBatch(const std::vector<util::Artifact>& batch, const cache::FileCache& cache) {
  std::vector<util::Task<std::pair<util::Artifact, Outcome>>> tasks;
  for (const auto& artifact : batch) {
    tasks.push_back(cache.file(artifact, cache.retry).computation().map([artifact](const Outcome& outcome) {
      return std::make_pair(artifact, outcome);
    }));
  }
  return util::gather(std::move(tasks));
}

// Folds the batches into one chain: the tasks of a batch are created only when the batch before it
// has delivered its outcomes. With no artifacts the chain is just the empty starting list.
util::Task<Downloaded> downloadAll(const std::vector<util::Artifact>& artifacts, const cache::FileCache& cache) {
  util::Task<Downloaded> chain = util::Task<Downloaded>::point({});
  for (auto& batch : Artifacts::groupArtifacts(artifacts)) {
    // The batch and the cache are captured by value because the task runs after this loop and its
    // locals are gone.
    chain = chain.flatMap([batch = std::move(batch), cache](const Downloaded& before) {
      return downloadBatch(batch, cache).map([before](const Downloaded& more) {
        Downloaded joined = before;
        joined.insert(joined.end(), more.begin(), more.end());
        return joined;
      });
    });
  }
  return chain;
}

// An optional file may be missing: not there, or not for us to read.
bool mayBeMissing(const util::Artifact& artifact, const cache::ArtifactErrorPtr& error) {
  // Reads the error's kind, so callers must first know that the outcome is a Left.
  return artifact.optional && (error->kind() == cache::ArtifactError::Kind::NotFound ||
                               error->kind() == cache::ArtifactError::Kind::Forbidden);
}

// The failed downloads tried again through the further caches, in turn.
util::Task<Downloaded> retriedThrough(Downloaded downloaded, std::vector<cache::FileCache> otherCaches) {
  if (otherCaches.empty()) return util::Task<Downloaded>::point(std::move(downloaded));
  std::vector<util::Artifact> failed;
  for (const auto& [artifact, outcome] : downloaded) {
    // An optional file that is merely absent or forbidden is settled here and is not looked for in
    // the further caches.
    if (outcome.isLeft() && !mayBeMissing(artifact, outcome.left())) failed.push_back(artifact);
  }
  if (failed.empty()) return util::Task<Downloaded>::point(std::move(downloaded));
  // Copied before the erase, which would invalidate a reference to the front element.
  const cache::FileCache next = otherCaches.front();
  otherCaches.erase(otherCaches.begin());
  return downloadAll(failed, next).flatMap([downloaded, otherCaches](const Downloaded& again) {
    Downloaded merged = downloaded;
    for (auto& [artifact, outcome] : merged) {
      for (const auto& [retried, retriedOutcome] : again) {
        // Only a success replaces the earlier outcome. When the retry fails too, the error from
        // the first cache stays and is the one reported.
        if (retried == artifact && retriedOutcome.isRight()) outcome = retriedOutcome;
      }
    }
    // Each round has one cache fewer and retries only what still fails, so the recursion ends when
    // either list is empty.
    return retriedThrough(std::move(merged), otherCaches);
  });
}

}  // namespace

std::vector<std::vector<util::Artifact>> Artifacts::groupArtifacts(const std::vector<util::Artifact>& artifacts) {
  std::unordered_map<std::string, std::size_t> seenPerUrl;
  std::vector<std::vector<util::Artifact>> batches;
  for (const auto& artifact : artifacts) {
    // The count before the increment is the batch number: URLs a, b, a get 0, 0, 1, giving the
    // batches {a, b} and {a}.
    const std::size_t number = seenPerUrl[artifact.url]++;
    if (batches.size() <= number) batches.resize(number + 1);
    batches[number].push_back(artifact);
  }
  return batches;
}

util::Task<Artifacts::Fetched> Artifacts::fetchArtifacts(const std::vector<util::Artifact>& artifacts,
                                                         const cache::FileCache& cache,
                                                         const std::vector<cache::FileCache>& otherCaches) {
  util::Task<Downloaded> downloads = downloadAll(artifacts, cache).flatMap([otherCaches](const Downloaded& downloaded) {
    return retriedThrough(downloaded, otherCaches);
  });
  // Wrapped after the retries are chained on, so the first cache's logger spans the downloads from
  // the other caches as well.
  if (cache.logger) downloads = cache.logger->using_().apply(downloads);
  return downloads.flatMap([artifacts](const Downloaded& downloaded) {
    std::vector<error::FetchError::DownloadingArtifacts::Failed> errors;
    Fetched files;
    Fetched missing;
    for (const auto& [artifact, outcome] : downloaded) {
      if (outcome.isRight()) {
        files.emplace_back(artifact, outcome.right());
      } else if (mayBeMissing(artifact, outcome.left())) {
        missing.emplace_back(artifact, std::nullopt);
      } else {
        errors.emplace_back(artifact, outcome.left());
      }
    }
    // One real failure fails the whole request, and the files that did arrive are not returned.
    if (!errors.empty()) {
      return util::Task<Fetched>::fail(
          std::make_exception_ptr(error::FetchError::DownloadingArtifacts(std::move(errors))));
    }
    files.insert(files.end(), missing.begin(), missing.end());
    std::unordered_map<util::Artifact, std::size_t> position;
    // A repeated artifact keeps its first index: for x, y, x the positions are x=0 and y=1, so the
    // result lists x, x, y.
    for (std::size_t index = 0; index < artifacts.size(); ++index) position.try_emplace(artifacts[index], index);
    // Batching and the appended missing entries have broken the input order, which this restores.
    // The lookup cannot miss, since every downloaded artifact comes from the input list.
    std::stable_sort(files.begin(), files.end(),
                     [&position](const auto& a, const auto& b) { return position.at(a.first) < position.at(b.first); });
    return util::Task<Fetched>::point(std::move(files));
  });
}

util::Either<std::shared_ptr<const error::FetchError>, Artifacts::Result> ArtifactsTaskOps::eitherResult(
    const platform::ExecutionContext& context) const {
  const auto outcome = artifacts_.ioResult().attempt().unsafeRun(context);
  if (outcome.isRight()) return util::Right(outcome.right());
  // A null result means the failure is not a fetch error, and it is then rethrown unchanged below.
  if (auto error = fetchErrorOf(outcome.left())) return util::Left(std::move(error));
  std::rethrow_exception(outcome.left());
}

}  // namespace dirizada
