/*
 * Decides for each URL whether the cached copy will do, and leaves a remote fetch only when it
 * will not. A download makes one task for the artifact and one for each checksum file it needs; a
 * task first looks at the disk on the thread that runs it, then sends what remains to the pool.
 * The fetch decides again once it holds its locks, since another thread or process may have done
 * the work meanwhile. A permanent "not found" is remembered in an error file that later decisions
 * read. The results are put together in the order of the checksum types, the artifact first.
 */
#include "dirizada/cache/internal/per_artifact.h"

#include <filesystem>
#include <functional>
#include <optional>

#include "dirizada/cache/auxiliary_files.h"
#include "dirizada/cache/checksum_validation.h"
#include "dirizada/cache/internal/at_once.h"
#include "dirizada/cache/internal/blocking.h"
#include "dirizada/cache/internal/download_companion.h"
#include "platform/failure.h"
#include "platform/fs.h"

namespace dirizada::cache::internal {
namespace {

using Outcome = ArtifactErrorPtr;

std::optional<std::string> userOf(const util::Artifact& artifact) {
  return artifact.authentication ? artifact.authentication->userOpt() : std::nullopt;
}

bool isFile(const std::filesystem::path& path) {
  std::error_code error;
  // The error_code form does not throw: a path that cannot be examined counts as absent. Anything
  // that exists counts, a directory too.
  return std::filesystem::exists(path, error);
}

// What the cached copy and its side files decide for one URL, looked at on
// the calling thread: the outcome, or the remote work still to do, which
// runs on the download pool. A file already in the cache costs no hand-off
// between threads.
struct Decision {
  // Read only when remote is empty; null then means success.
  Outcome outcome;
  std::function<Outcome()> remote;
};

Decision decided(Outcome outcome) { return Decision{std::move(outcome), {}}; }

// The decisions for one URL of one downloader. They hold nothing that
// changes, so every run of the URL's task shares them. The remote work a
// decision leaves refers to these steps and their downloader, which must
// outlive it.
class Steps {
 public:
  Steps(const Downloader& downloader, std::string url, std::filesystem::path file, bool isArtifactUrl)
      : d_(downloader),
        blocking_(downloader),
        url_(std::move(url)),
        file_(std::move(file)),
        isArtifactUrl_(isArtifactUrl) {}

  DownloadResult result(Outcome outcome) const { return DownloadResult{url_, file_, std::move(outcome)}; }

  Decision decide() {
    // Without caching of local artifacts a file URL is only looked for, whatever the policy says.
    if (url_.starts_with("file:/") && !d_.localArtifactsShouldBeCached) return decided(checkFileExists());
    const CachePolicy* policy = d_.effectivePolicy();
    if (policy == CachePolicy::LocalOnly) return decided(checkFileExists());
    if (policy == CachePolicy::LocalOnlyIfValid) {
      // Existence comes first, so a missing file is reported as not found and not as too old.
      if (Outcome error = checkFileExists()) return decided(error);
      const auto freshness = localFreshness(/*found=*/true);
      if (freshness.isLeft()) return decided(freshness.left());
      return decided(freshness.right() == Freshness::Fresh ? nullptr
                                                           : std::make_shared<FileTooOldOrNotFound>(file_.string()));
    }
    if (policy == CachePolicy::LocalUpdateChanging || policy == CachePolicy::LocalUpdate) {
      // These policies renew a copy that is there but do not fetch a missing one.
      if (Outcome error = checkFileExists()) return decided(error);
      return maybeUpdate(/*found=*/true);
    }
    if (policy == CachePolicy::UpdateChanging || policy == CachePolicy::Update) return maybeUpdate(/*found=*/false);
    if (policy == CachePolicy::FetchMissing) {
      // Comes before the look at the file, so even a cached copy is refused while its "check"
      // artifact has not been tried.
      if (Outcome error = checkSideArtifact()) return decided(error);
      Outcome missing = checkFileExists();
      if (!missing || missing->kind() != ArtifactError::Kind::NotFound) return decided(missing);
      // Once the locks are held the file is looked for again: if another download has put it
      // there, no transfer is needed.
      return remotely([this] { return remoteKeepErrors([this] { return !isFile(file_); }); });
    }
    // The remaining policies fetch without asking the cache: the recheck is always true, so a
    // present copy does not stop the transfer.
    return remotely([this] { return remoteKeepErrors([] { return true; }); });
  }

 private:
  // What the cache says of its copy before the server is asked, if it must be.
  enum class Freshness { Missing, Fresh, Stale };

  static Decision remotely(std::function<Outcome()> remote) { return Decision{nullptr, std::move(remote)}; }

  std::int64_t now() const { return d_.clock.now(); }

  Outcome checkFileExists() {
    if (!isFile(file_)) return std::make_shared<NotFound>(file_.string());
    d_.logger->foundLocally(url_);
    return nullptr;
  }

  // `found`: the file was just seen in the cache, and is not looked for again.
  Decision maybeUpdate(bool found) {
    const auto freshness = localFreshness(found);
    if (freshness.isLeft()) return decided(freshness.left());
    // Asks the same question as the local look, but under the locks. A copy that another thread
    // has just fetched or confirmed no longer needs checking, and the transfer is skipped.
    const auto fetch = [this] { return remoteKeepErrors([this] { return !isFile(file_) || checkNeeded(); }); };
    switch (freshness.right()) {
      case Freshness::Fresh:
        return decided(nullptr);
      case Freshness::Missing:
        // There is no local time to compare with, so the server is not asked for its own first.
        return remotely(fetch);
      case Freshness::Stale:
        break;
    }
    // fetch is captured by copy because this lambda runs after maybeUpdate has returned.
    return remotely([this, fetch]() -> Outcome {
      const auto newer = remoteIsNewer();
      // An error of this query is returned directly, past remoteKeepErrors, so it neither writes
      // nor removes an error file.
      if (newer.isLeft()) return newer.left();
      if (newer.right()) return fetch();
      // The copy is still current: renewing the check time starts a new time-to-live without a
      // transfer.
      blocking_.doTouchCheckFile(file_, url_, false);
      return nullptr;
    });
  }

  util::Either<ArtifactErrorPtr, Freshness> localFreshness(bool found) const {
    // The remembered error is asked first, so it can answer "not found" even when a copy is in the
    // cache.
    if (Outcome error = checkErrFile()) return util::Left(error);
    if (Outcome error = checkSideArtifact()) return util::Left(error);
    if (!found && !isFile(file_)) return util::Right(Freshness::Missing);
    return util::Right(checkNeeded() ? Freshness::Stale : Freshness::Fresh);
  }

  // Whether the cached file needs confirming, by the time-to-live.
  bool checkNeeded() const {
    // No time-to-live means confirming at each use, an infinite one means not confirming at all.
    // With 24 hours, or 86,400,000 ms, and a last check at 1,000, the file is confirmed again from
    // 86,401,001 on. A file without a recorded check needs one.
    if (!d_.ttl) return true;
    if (!d_.ttl->isFinite()) return false;
    const std::optional<std::int64_t> last = blocking_.lastCheck(file_);
    return !last || now() > *last + d_.ttl->nanos / 1'000'000;
  }

  util::Either<ArtifactErrorPtr, bool> remoteIsNewer() {
    const std::optional<std::int64_t> local = blocking_.fileLastModified(file_);
    const auto remote = blocking_.urlLastModified(url_, local, d_.credentialsNow());
    if (remote.isLeft()) return util::Left(remote.left());
    // An unknown time on either side counts as newer, since it cannot show that the copy is
    // current. Equal times do not: local 5,000 is renewed by remote 5,001 but not by 5,000.
    return util::Right(!local || !remote.right() || *remote.right() > *local);
  }

  std::optional<std::filesystem::path> referenceFile() const {
    // The "metadata" artifact is looked for under its own URL and its own user, not those of the
    // main artifact.
    const auto it = d_.artifact.extra.find("metadata");
    if (it == d_.artifact.extra.end()) return std::nullopt;
    return localFile0(it->second.url, d_.location, userOf(it->second), d_.localArtifactsShouldBeCached);
  }
  bool referenceExists() const {
    const auto reference = referenceFile();
    return reference && isFile(*reference);
  }

  Outcome checkErrFile() const {
    const std::filesystem::path errors = Downloader::errFile(file_);
    // The error file is looked at once, and usually is not there.
    if (!isFile(errors)) return nullptr;
    // With the metadata in the cache, the error stands as permanent, whatever its age and the
    // time-to-live.
    if (referenceExists()) return std::make_shared<NotFound>(url_, true);
    // Otherwise the record counts only for artifacts whose errors are to be remembered.
    if (!d_.cacheErrors()) return nullptr;
    // The file's modification time is when the error was recorded. Recorded at 10,000 with a
    // time-to-live of 5,000 ms, it answers up to 14,999, and at 15,000 the server may be asked
    // again. Without a time-to-live nothing is added, so a record from the past has already
    // expired.
    if (const std::int64_t recorded = platform::modifiedMillis(errors); recorded >= 1) {
      if (d_.ttl && !d_.ttl->isFinite()) return std::make_shared<NotFound>(url_);
      const std::int64_t ttlMillis = d_.ttl ? d_.ttl->nanos / 1'000'000 : 0;
      if (recorded + ttlMillis > now()) return std::make_shared<NotFound>(url_);
    }
    return nullptr;
  }

  Outcome checkSideArtifact() const {
    const auto it = d_.artifact.extra.find("check");
    if (it == d_.artifact.extra.end()) return nullptr;
    const auto other = localFile0(it->second.url, d_.location, userOf(it->second), d_.localArtifactsShouldBeCached);
    // An error file is enough: the other artifact must have been tried, not found.
    if (isFile(other) || isFile(Downloader::errFile(other))) return nullptr;
    return std::make_shared<MissingOtherArtifactCheck>(d_.artifact, it->second);
  }

  // Runs the fetch and keeps the error file in step with its outcome. The credentials are asked
  // for here, so a decision settled from the cache does not run their task.
  Outcome remoteKeepErrors(const std::function<bool()>& recheck) {
    const std::filesystem::path errors = Downloader::errFile(file_);
    const Blocking::Credentials credentials = d_.credentialsNow();
    Outcome outcome = blocking_.remote(file_, url_, isArtifactUrl_, credentials, recheck);
    // Only a "not found" explicitly marked permanent is remembered. It returns before the removal
    // below, so an existing error file stays even when no new one is written.
    if (const auto notFound = asKind<NotFound>(outcome); notFound && notFound->permanent() == true) {
      if (d_.cacheErrors() || referenceExists()) {
        // A failed fetch may have left no directory for the file yet.
        platform::createDirectories(errors.parent_path());
        // The content is empty because later runs read only the file's existence and modification
        // time.
        platform::writeFile(errors, "");
      }
      return outcome;
    }
    // When the server cannot be reached but an earlier run recorded "not found" and the metadata
    // is cached, the old answer is given again as permanent, with the I/O failure as its cause.
    // The error file stays.
    if (const auto failed = asKind<DownloadError>(outcome);
        failed && isIoFailure(failed->cause()) && referenceExists() && isFile(errors)) {
      return std::make_shared<NotFound>(url_, true, std::make_exception_ptr(DownloadError(*failed)));
    }
    // Looked at first: deleting a missing file still locks its directory
    // against every other download into it.
    if (isFile(errors)) {
      // Reached by success and by the other failures alike, so the old record goes in both cases.
      // A removal that fails does not change the outcome.
      std::error_code ignored;
      std::filesystem::remove(errors, ignored);
    }
    return outcome;
  }

  static bool isIoFailure(std::exception_ptr cause) {
    if (!cause) return false;
    try {
      // The cause is stored without its type, so it is rethrown to be matched; kinds derived from
      // IoFailure match too.
      std::rethrow_exception(cause);
    } catch (const platform::IoFailure&) {
      return true;
    } catch (...) {
      return false;
    }
  }

  const Downloader& d_;
  Blocking blocking_;
  std::string url_;
  std::filesystem::path file_;
  bool isArtifactUrl_;
};

bool isHttp(std::string_view url) { return url.starts_with("http://") || url.starts_with("https://"); }

std::filesystem::path cacheFileOf(const Downloader& downloader, const std::string& url) {
  // The artifact's user also names the place of its checksum files, which keeps them with the
  // files of that user.
  return localFile0(url, downloader.location, userOf(downloader.artifact), downloader.localArtifactsShouldBeCached);
}

std::optional<DownloadResult> forbiddenChanging(const Downloader& downloader, const std::string& url,
                                                const std::filesystem::path& file) {
  // Asks the policy as it was given, not the effective one, which has already been adapted to
  // whether the artifact may change.
  if (!downloader.artifact.changing || downloader.cachePolicy->acceptsChangingArtifacts()) return std::nullopt;
  return DownloadResult{url, file, std::make_shared<ForbiddenChangingArtifact>(url)};
}

// The checksum side file a fresh download's headers may have left.
std::optional<DownloadResult> fromHeader(const Downloader& downloader, const DownloadResult& main,
                                         const std::string& sumType) {
  // After a failed main download a checksum file may still lie there from an earlier run, but it
  // is not offered.
  if (main.errorOpt || !isFile(auxiliaryFile(main.file, sumType))) return std::nullopt;
  const auto it = downloader.artifact.checksumUrls.find(sumType);
  // The result names the listed checksum URL where there is one, else the URL derived from the
  // artifact's.
  return DownloadResult{it != downloader.artifact.checksumUrls.end() ? it->second : downloader.fallbackUrl(sumType),
                        auxiliaryFile(main.file, sumType), nullptr};
}

// Each run decides on its own thread and leaves only remote work to the pool.
util::Task<DownloadResult> resultOf(std::shared_ptr<const Downloader> downloader, std::string url,
                                    std::filesystem::path file, bool isArtifactUrl) {
  auto steps = std::make_shared<Steps>(*downloader, std::move(url), std::move(file), isArtifactUrl);
  // The steps hold only a reference to the downloader, so the task captures the shared pointer
  // beside them, and so does the pool work below.
  return util::Task<DownloadResult>([downloader, steps](const platform::ExecutionContext& context) {
    // What a decision throws becomes a failed future, so callers find failures in one place.
    try {
      Decision decision = steps->decide();
      if (!decision.remote) {
        return platform::Future<DownloadResult>::successful(steps->result(std::move(decision.outcome)));
      }
      return util::Task<DownloadResult>::schedule(
                 downloader->pool,
                 [downloader, steps, remote = std::move(decision.remote)] { return steps->result(remote()); })
          .future(context);
    } catch (...) {
      return platform::Future<DownloadResult>::failed(std::current_exception());
    }
  });
}

}  // namespace

util::Task<DownloadResult> PerArtifact::downloadUrl(std::shared_ptr<const Downloader> downloader, std::string url,
                                                    bool isArtifactUrl) {
  // Logged when the task is made, not when it runs: running the same task again does not repeat
  // it.
  downloader->logger->checkingArtifact(url, downloader->artifact);
  std::filesystem::path file = cacheFileOf(*downloader, url);
  if (auto forbidden = forbiddenChanging(*downloader, url, file)) return util::Task<DownloadResult>::point(*forbidden);
  return resultOf(downloader, std::move(url), std::move(file), isArtifactUrl);
}

util::Task<std::vector<DownloadResult>> PerArtifact::download(std::shared_ptr<const Downloader> downloader) {
  const std::string& url = downloader->artifact.url;
  downloader->logger->checkingArtifact(url, downloader->artifact);
  const std::filesystem::path file = cacheFileOf(*downloader, url);
  // A forbidden artifact still passes through the checksum step below; each listed checksum URL
  // then gets the same kind of error from downloadUrl.
  const auto forbidden = forbiddenChanging(*downloader, url, file);
  using Results = util::Task<std::vector<DownloadResult>>;
  const util::Task<DownloadResult> main =
      forbidden ? util::Task<DownloadResult>::point(*forbidden) : resultOf(downloader, url, file, true);
  // The checksum files to fetch, by index into the checksum types.
  const auto checksumFetches = [downloader](const std::optional<DownloadResult>& main) {
    std::vector<std::pair<std::size_t, util::Task<DownloadResult>>> fetches;
    for (std::size_t i = 0; i < downloader->actualChecksums.size(); ++i) {
      // Without a main result nothing is known of the headers, so no type is skipped.
      if (main && fromHeader(*downloader, *main, downloader->actualChecksums[i])) continue;
      // A type without a listed URL is not fetched, and gives a result only if the headers left
      // its file.
      const auto it = downloader->artifact.checksumUrls.find(downloader->actualChecksums[i]);
      if (it != downloader->artifact.checksumUrls.end())
        fetches.emplace_back(i, downloadUrl(downloader, it->second, false));
    }
    return fetches;
  };
  // Results in the order of the checksum types: a checksum the main answer's
  // headers gave wins over its fetched file.
  const auto ordered = [downloader](const DownloadResult& main, const std::vector<std::size_t>& fetched,
                                    const std::vector<DownloadResult>& results) {
    std::vector<DownloadResult> all{main};
    // i walks the checksum types and k the fetched ones. With three types and fetched indexes 0
    // and 2, type 0 takes results[0], type 1 has only its header to offer, and type 2 takes
    // results[1].
    for (std::size_t i = 0, k = 0; i < downloader->actualChecksums.size(); ++i) {
      std::optional<DownloadResult> header = fromHeader(*downloader, main, downloader->actualChecksums[i]);
      const bool wasFetched = k < fetched.size() && fetched[k] == i;
      if (header) {
        all.push_back(*header);
      } else if (wasFetched) {
        all.push_back(results[k]);
      }
      // Moves on even when the header won, or the next type would take this one's result.
      if (wasFetched) ++k;
    }
    return all;
  };
  // Parts the indexes from the tasks: gather takes only tasks, and the indexes later say which
  // type each result belongs to.
  const auto split = [](std::vector<std::pair<std::size_t, util::Task<DownloadResult>>> fetches) {
    std::pair<std::vector<std::size_t>, std::vector<util::Task<DownloadResult>>> parts;
    for (auto& [index, task] : fetches) {
      parts.first.push_back(index);
      parts.second.push_back(std::move(task));
    }
    return parts;
  };

  // A server that sends no checksum headers is asked for the checksum files
  // at the same time as the file: each download then waits one round trip,
  // not two, which is most of a cold resolution's time on a real network.
  if (!forbidden && isHttp(url) && !DownloadCompanion::serverSendsChecksums(url)) {
    auto [fetched, tasks] = split(checksumFetches(std::nullopt));
    // The main task goes first, so that the first gathered result is the artifact's and the rest
    // line up with the fetched indexes.
    tasks.insert(tasks.begin(), main);
    return thenAtOnce(util::gather(std::move(tasks)),
                      [ordered, fetched = std::move(fetched)](const std::vector<DownloadResult>& results) {
                        const std::vector<DownloadResult> sums(results.begin() + 1, results.end());
                        return Results::point(ordered(results.front(), fetched, sums));
                      });
  }
  // Here the artifact is finished before the checksums are chosen, so the files its headers left
  // can spare their requests.
  return thenAtOnce(main, [checksumFetches, ordered, split](const DownloadResult& result) {
    auto [fetched, tasks] = split(checksumFetches(result));
    // Nothing to fetch: the results are the artifact and whatever its headers gave.
    if (tasks.empty()) return Results::point(ordered(result, fetched, {}));
    return thenAtOnce(util::gather(std::move(tasks)),
                      [ordered, result, fetched = std::move(fetched)](const std::vector<DownloadResult>& results) {
                        return Results::point(ordered(result, fetched, results));
                      });
  });
}

}  // namespace dirizada::cache::internal
