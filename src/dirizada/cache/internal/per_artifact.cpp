#include "dirizada/cache/internal/per_artifact.h"

#include <filesystem>
#include <optional>

#include "dirizada/cache/auxiliary_files.h"
#include "dirizada/cache/checksum_validation.h"
#include "dirizada/cache/internal/blocking.h"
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
  return std::filesystem::exists(path, error);
}

// The decisions for one URL of one downloader, each a blocking step run on
// the download pool.
class Steps {
 public:
  Steps(const Downloader& downloader, std::string url, std::filesystem::path file, bool isArtifactUrl)
      : d_(downloader),
        blocking_(downloader),
        url_(std::move(url)),
        file_(std::move(file)),
        isArtifactUrl_(isArtifactUrl) {}

  Outcome run() {
    if (url_.starts_with("file:/") && !d_.localArtifactsShouldBeCached) return checkFileExists();
    const CachePolicy* policy = d_.effectivePolicy();
    if (policy == CachePolicy::LocalOnly) return checkFileExists();
    if (policy == CachePolicy::LocalOnlyIfValid) {
      if (Outcome error = checkFileExists()) return error;
      const auto fetch = shouldDownload(false);
      if (fetch.isLeft()) return fetch.left();
      return fetch.right() ? Outcome(std::make_shared<FileTooOldOrNotFound>(file_.string())) : nullptr;
    }
    if (policy == CachePolicy::LocalUpdateChanging || policy == CachePolicy::LocalUpdate) {
      if (Outcome error = checkFileExists()) return error;
      return maybeUpdate();
    }
    if (policy == CachePolicy::UpdateChanging || policy == CachePolicy::Update) return maybeUpdate();
    if (policy == CachePolicy::FetchMissing) {
      if (Outcome error = checkSideArtifact()) return error;
      Outcome missing = checkFileExists();
      if (!missing || missing->kind() != ArtifactError::Kind::NotFound) return missing;
      return remoteKeepErrors([this] { return !isFile(file_); });
    }
    return remoteKeepErrors([] { return true; });
  }

 private:
  std::int64_t now() const { return d_.clock.now(); }

  Outcome checkFileExists() {
    if (!isFile(file_)) return std::make_shared<NotFound>(file_.string());
    d_.logger->foundLocally(url_);
    return nullptr;
  }

  Outcome maybeUpdate() {
    const auto fetch = shouldDownload(true);
    if (fetch.isLeft()) return fetch.left();
    if (!fetch.right()) return nullptr;
    return remoteKeepErrors([this] { return !isFile(file_) || checkNeeded(); });
  }

  util::Either<ArtifactErrorPtr, bool> shouldDownload(bool askRemote) {
    if (Outcome error = checkErrFile()) return util::Left(error);
    if (Outcome error = checkSideArtifact()) return util::Left(error);
    if (!isFile(file_)) return util::Right(true);
    if (!checkNeeded()) return util::Right(false);
    if (!askRemote) return util::Right(true);
    const auto newer = remoteIsNewer();
    if (newer.isLeft()) return util::Left(newer.left());
    if (newer.right()) return util::Right(true);
    blocking_.doTouchCheckFile(file_, url_, false);
    return util::Right(false);
  }

  // Whether the cached file needs confirming, by the time-to-live.
  bool checkNeeded() const {
    if (!d_.ttl) return true;
    if (!d_.ttl->isFinite()) return false;
    const std::optional<std::int64_t> last = blocking_.lastCheck(file_);
    return !last || now() > *last + d_.ttl->nanos / 1'000'000;
  }

  util::Either<ArtifactErrorPtr, bool> remoteIsNewer() {
    const std::optional<std::int64_t> local = blocking_.fileLastModified(file_);
    const auto remote = blocking_.urlLastModified(url_, local, d_.credentialsNow());
    if (remote.isLeft()) return util::Left(remote.left());
    return util::Right(!local || !remote.right() || *remote.right() > *local);
  }

  std::optional<std::filesystem::path> referenceFile() const {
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
    if (referenceExists() && isFile(errors)) return std::make_shared<NotFound>(url_, true);
    const std::int64_t recorded = platform::modifiedMillis(errors);
    if (d_.cacheErrors() && isFile(errors) && recorded >= 1) {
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
    if (isFile(other) || isFile(Downloader::errFile(other))) return nullptr;
    return std::make_shared<MissingOtherArtifactCheck>(d_.artifact, it->second);
  }

  Outcome remoteKeepErrors(const std::function<bool()>& recheck) {
    const std::filesystem::path errors = Downloader::errFile(file_);
    const Blocking::Credentials credentials = d_.credentialsNow();
    Outcome outcome = blocking_.remote(file_, url_, isArtifactUrl_, credentials, recheck);
    if (const auto notFound = asKind<NotFound>(outcome); notFound && notFound->permanent() == true) {
      if (d_.cacheErrors() || referenceExists()) {
        platform::createDirectories(errors.parent_path());
        platform::writeFile(errors, "");
      }
      return outcome;
    }
    if (const auto failed = asKind<DownloadError>(outcome);
        failed && isIoFailure(failed->cause()) && referenceExists() && isFile(errors)) {
      return std::make_shared<NotFound>(url_, true, std::make_exception_ptr(DownloadError(*failed)));
    }
    // Looked at first: deleting a missing file still locks its directory
    // against every other download into it.
    if (isFile(errors)) {
      std::error_code ignored;
      std::filesystem::remove(errors, ignored);
    }
    return outcome;
  }

  static bool isIoFailure(std::exception_ptr cause) {
    if (!cause) return false;
    try {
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

// The checked-out cache file of the artifact's own URL, and what it says of
// each checksum type: a result read from a side file the server's headers
// left, or none when the checksum file itself must be fetched.
struct MainStep {
  DownloadResult main;
  std::vector<std::optional<DownloadResult>> fromHeaders;
};

std::filesystem::path cacheFileOf(const Downloader& downloader, const std::string& url) {
  return localFile0(url, downloader.location, userOf(downloader.artifact), downloader.localArtifactsShouldBeCached);
}

std::optional<DownloadResult> forbiddenChanging(const Downloader& downloader, const std::string& url,
                                                const std::filesystem::path& file) {
  if (!downloader.artifact.changing || downloader.cachePolicy->acceptsChangingArtifacts()) return std::nullopt;
  return DownloadResult{url, file, std::make_shared<ForbiddenChangingArtifact>(url)};
}

// The checksum side file of a fresh download, looked at in the same pool job
// as the download: a job of its own cost a hand-off between threads per type.
std::optional<DownloadResult> fromHeader(const Downloader& downloader, const DownloadResult& main,
                                         const std::string& sumType) {
  if (main.errorOpt || !isFile(auxiliaryFile(main.file, sumType))) return std::nullopt;
  const auto it = downloader.artifact.checksumUrls.find(sumType);
  return DownloadResult{it != downloader.artifact.checksumUrls.end() ? it->second : downloader.fallbackUrl(sumType),
                        auxiliaryFile(main.file, sumType), nullptr};
}

}  // namespace

util::Task<DownloadResult> PerArtifact::downloadUrl(std::shared_ptr<const Downloader> downloader, std::string url,
                                                    bool isArtifactUrl) {
  downloader->logger->checkingArtifact(url, downloader->artifact);
  std::filesystem::path file = cacheFileOf(*downloader, url);
  if (auto forbidden = forbiddenChanging(*downloader, url, file)) return util::Task<DownloadResult>::point(*forbidden);
  return util::Task<DownloadResult>::schedule(downloader->pool, [downloader, url, file, isArtifactUrl] {
    return DownloadResult{url, file, Steps(*downloader, url, file, isArtifactUrl).run()};
  });
}

util::Task<std::vector<DownloadResult>> PerArtifact::download(std::shared_ptr<const Downloader> downloader) {
  const std::string& url = downloader->artifact.url;
  downloader->logger->checkingArtifact(url, downloader->artifact);
  const std::filesystem::path file = cacheFileOf(*downloader, url);
  const auto checked = [downloader](DownloadResult main) {
    MainStep step{std::move(main), {}};
    for (const std::string& sumType : downloader->actualChecksums) {
      step.fromHeaders.push_back(fromHeader(*downloader, step.main, sumType));
    }
    return step;
  };
  const auto forbidden = forbiddenChanging(*downloader, url, file);
  const util::Task<MainStep> mainStep =
      forbidden ? util::Task<MainStep>::point(checked(*forbidden))
                : util::Task<MainStep>::schedule(downloader->pool, [downloader, url, file, checked] {
                    return checked(DownloadResult{url, file, Steps(*downloader, url, file, true).run()});
                  });
  return mainStep.flatMap([downloader](const MainStep& step) {
    // Results in the order of the checksum types; the missing ones fetched side by side.
    std::vector<std::size_t> fetched;
    std::vector<util::Task<DownloadResult>> fetches;
    for (std::size_t i = 0; i < downloader->actualChecksums.size(); ++i) {
      if (step.fromHeaders[i]) continue;
      const auto it = downloader->artifact.checksumUrls.find(downloader->actualChecksums[i]);
      if (it == downloader->artifact.checksumUrls.end()) continue;
      fetched.push_back(i);
      fetches.push_back(downloadUrl(downloader, it->second, false));
    }
    const auto ordered = [step, fetched](const std::vector<DownloadResult>& results) {
      std::vector<std::optional<DownloadResult>> slots = step.fromHeaders;
      for (std::size_t k = 0; k < fetched.size(); ++k) slots[fetched[k]] = results[k];
      std::vector<DownloadResult> all = {step.main};
      for (const auto& slot : slots) {
        if (slot) all.push_back(*slot);
      }
      return all;
    };
    if (fetches.empty()) return util::Task<std::vector<DownloadResult>>::point(ordered({}));
    return util::gather(std::move(fetches)).map(ordered);
  });
}

}  // namespace dirizada::cache::internal
