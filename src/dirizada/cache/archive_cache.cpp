#include "dirizada/cache/archive_cache.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "dirizada/cache/archive_integrity.h"
#include "dirizada/cache/archive_location.h"
#include "dirizada/cache/auxiliary_files.h"
#include "dirizada/cache/cache_defaults.h"
#include "dirizada/cache/cache_locks.h"
#include "dirizada/cache/file_input_stream.h"
#include "dirizada/cache/internal/windows_retries.h"
#include "dirizada/cache/mime_type_detector.h"
#include "platform/fs.h"

namespace dirizada::cache {
namespace {

namespace fs = std::filesystem;
using Unpacked = util::Either<ArtifactErrorPtr, fs::path>;
using FileTask = util::Task<Unpacked>;

constexpr std::chrono::milliseconds kLockPause{50};

/// Runs the action holding the lock of `file` below `root`, sleeping
/// between tries while another thread or process holds it.
void withFileLock(const fs::path& root, const fs::path& file, const std::function<void()>& action) {
  CacheLocks::withLockOr<bool>(
      root, file, CacheLocks::defaultRetry(),
      [&] {
        action();
        return true;
      },
      [] {
        std::this_thread::sleep_for(kLockPause);
        return std::optional<bool>();
      });
}

ArtifactErrorPtr downloadError(std::string reason, std::exception_ptr cause = nullptr) {
  return std::make_shared<DownloadError>(std::move(reason), cause);
}

/// Deletes a file or a tree, links as links, in one pass; failures are left
/// be. (On Windows a file open elsewhere stays listed after its deletion,
/// and remove_all would go round it for ever.)
void deleteRecursive(const fs::path& path) {
  try {
    platform::deleteTreeSkippingFailures(path);
  } catch (const platform::IoFailure&) {
    // A tree that cannot be walked counts as empty.
    std::error_code ignored;
    fs::remove(path, ignored);
  }
}

fs::path hiddenSibling(const fs::path& path, std::string_view suffix) {
  return path.parent_path() / std::string(".").append(path.filename().string()).append(suffix);
}

/// Whether both exist with the same modification time, to the millisecond:
/// the precision in which an unpacked directory takes its archive's time.
bool sameTime(const fs::path& a, const fs::path& b) {
  const std::int64_t first = platform::modifiedMillis(a);
  return first != 0 && first == platform::modifiedMillis(b);
}

/// The kind a file's URL names, else the kind its content shows: a gzip or
/// xz stream holding a tar archive counts as the compressed tar.
util::Either<ArtifactErrorPtr, ArchiveType> archiveTypeOf(const ArchiveCache& cache, const fs::path& file,
                                                          const std::string& url) {
  if (std::optional<ArchiveType> bySuffix = ArchiveType::fromUrlSuffix(url)) return util::Right(*bySuffix);
  FileInputStream content(file);
  std::string mimeType = detectMimeType(content);
  std::optional<ArchiveType> byContent = ArchiveType::fromMimeType(mimeType);
  if (!byContent) {
    return util::Left(downloadError("Cannot detect archive type of " + file.string() +
                                    ", or unsupported archive type (MIME type " + mimeType + ")"));
  }
  if (byContent->singleFile()) {
    auto inner = cache.streamOpener->inputStream(*byContent, std::make_unique<FileInputStream>(file));
    if (ArchiveType::fromMimeType(detectMimeType(*inner)) == ArchiveType(ArchiveType::Tar))
      byContent = byContent->tar();
  }
  return util::Right(*byContent);
}

/// Unpacks `file` into `dir` unless `dir` is up to date, under the lock of
/// `dir`. Throws ArchiverException when the archive does not unpack.
Unpacked unpackInto(const ArchiveCache& cache, const fs::path& dir, const std::string& url, const fs::path& file,
                    bool existed) {
  util::Either<ArtifactErrorPtr, ArchiveType> type = archiveTypeOf(cache, file, url);
  if (type.isLeft()) return util::Left(type.left());
  if (!existed || !sameTime(file, dir)) {
    withFileLock(cache.location, dir, [&] {
      bool exists = fs::exists(dir);
      // Another worker unpacked it while we waited.
      if ((!existed && exists) || (exists && sameTime(file, dir))) return;
      fs::path part = hiddenSibling(dir, ".part");
      fs::path old = hiddenSibling(dir, ".old");
      deleteRecursive(part);
      deleteRecursive(old);
      try {
        cache.unArchiver->extract(type.right(), file, part);
      } catch (...) {
        // A failed unpack leaves nothing half-written behind.
        deleteRecursive(part);
        throw;
      }
      // Through the platform layer: the standard library's call cannot date a
      // directory on Windows.
      platform::setModifiedMillis(part, platform::modifiedMillis(file));
      // On Windows a directory whose files a program has open (a JVM running
      // from it) will not move until they are closed: the moves wait a while.
      const internal::Retry retry{CacheDefaults::retryCount(), CacheDefaults::retryBackoffInitialDelay(),
                                  CacheDefaults::retryBackoffMultiplier()};
      if (!exists) {
        internal::moveWhenFree(part, dir, retry);
      } else if (platform::exchangePaths(part, dir)) {
        deleteRecursive(part);
      } else {
        internal::moveWhenFree(dir, old, retry);
        internal::moveWhenFree(part, dir, retry);
        deleteRecursive(old);
      }
    });
  }
  return util::Right(singleFileOrDirectory(dir, type.right()));
}

struct Attempt {
  std::optional<Unpacked> result;
  std::exception_ptr failure;  // set when the archive does not read or unpack
};

bool keptAfterCheck(const fs::path& root, const std::string& url, const fs::path& file);

/// Checks a downloaded file (when `check`) and unpacks it.
util::Task<Attempt> attempt(const ArchiveCache& cache, const fs::path& dir, const std::string& url,
                            const fs::path& file, bool existed, bool check) {
  return util::Task<Attempt>::delay([cache, dir, url, file, existed, check] {
    try {
      if (check && !keptAfterCheck(cache.cache->location(), url, file)) {
        throw ArchiverException("Cannot read " + file.string() + " to its end");
      }
      return Attempt{unpackInto(cache, dir, url, file, existed), nullptr};
    } catch (const ArchiverException&) {
      return Attempt{std::nullopt, std::current_exception()};
    }
  });
}

Unpacked unpackFailed(const std::string& url, const std::exception_ptr& failure, bool fetchedAgain) {
  return util::Left(downloadError("Cannot unpack " + url + (fetchedAgain ? " fetched a second time" : "") + ": " +
                                      platform::messageOf(failure).value_or(""),
                                  failure));
}

/// Whether a fetched archive is read through before its first use: a
/// download (a file below the download cache) of a kind that can be.
bool checkedBeforeUse(const ArchiveCache& cache, const std::string& url, const fs::path& file) {
  std::optional<ArchiveType> type = ArchiveType::fromUrlSuffix(url);
  return cache.integrityCheck.value_or(true) && type && integrityCheckable(*type) &&
         liesWithin(file, cache.cache->location());
}

/// Unpacks the archive `fileTask` yields into `dir` once. When it does not
/// read or unpack and `refetch` can fetch it again, the file (a download)
/// and the partial directory are deleted and the archive is fetched and
/// unpacked once more, without a second check.
FileTask unpackOnce(const ArchiveCache& cache, const fs::path& dir, const std::string& url, const FileTask& fileTask,
                    const std::optional<FileTask>& refetch) {
  return util::Task<bool>::delay([dir] { return fs::exists(dir); }).flatMap([=](bool existed) {
    return fileTask.flatMap([=](const Unpacked& file) -> FileTask {
      if (file.isLeft()) return FileTask::point(file);
      bool download = liesWithin(file.right(), cache.cache->location());
      bool check = refetch && checkedBeforeUse(cache, url, file.right());
      return attempt(cache, dir, url, file.right(), existed, check).flatMap([=](const Attempt& first) -> FileTask {
        if (!first.failure) return FileTask::point(*first.result);
        if (!refetch || !download) return FileTask::point(unpackFailed(url, first.failure, false));
        deleteRecursive(file.right());
        clearAuxiliaryFiles(file.right());
        withFileLock(cache.location, dir, [&] { deleteRecursive(hiddenSibling(dir, ".part")); });
        return refetch->flatMap([=](const Unpacked& again) -> FileTask {
          if (again.isLeft()) return FileTask::point(again);
          return attempt(cache, dir, url, again.right(), existed, false).map([url](const Attempt& second) {
            return second.failure ? unpackFailed(url, second.failure, true) : *second.result;
          });
        });
      });
    });
  });
}

// Whether the downloaded file reads through, checked once per file under
// its download-cache lock: a mark beside it, not older than it, says it did.
// A file that does not read is deleted with its side files (false).
bool keptAfterCheck(const fs::path& root, const std::string& url, const fs::path& file) {
  bool kept = true;
  withFileLock(root, file, [&] {
    fs::path mark = auxiliaryFile(file, "integrity");
    std::error_code error;
    if (fs::exists(mark) && fs::last_write_time(file) <= fs::last_write_time(mark, error) && !error) return;
    fs::remove(mark, error);
    if (readsToTheEnd(*ArchiveType::fromUrlSuffix(url), file)) {
      platform::writeFile(mark, "");
    } else {
      kept = false;
      fs::remove(file, error);
      clearAuxiliaryFiles(file);
    }
  });
  return kept;
}

/// Unpacks the nested archives of the inner path from `base` on, then
/// resolves its last piece.
FileTask walkInner(const ArchiveCache& cache, const ArchiveLocation& location, fs::path base, std::size_t piece,
                   std::string url) {
  if (piece + 1 >= location.inner.size()) {
    return FileTask::point(location.innerPath(base));
  }
  fs::path nested = base / location.inner[piece];
  std::string nestedUrl = url + "!" + location.inner[piece];
  FileTask unpacked =
      unpackOnce(cache, nestedArchiveDirectory(nested), nestedUrl, FileTask::point(util::Right(nested)), std::nullopt);
  return unpacked.flatMap([=](const Unpacked& inner) -> FileTask {
    if (inner.isLeft()) return FileTask::point(inner);
    return walkInner(cache, location, inner.right(), piece + 1, nestedUrl);
  });
}

}  // namespace

ArchiveCache ArchiveCache::apply(std::shared_ptr<const FileProvider> cache) {
  return apply(CacheDefaults::archiveCacheLocation(), std::move(cache));
}

ArchiveCache ArchiveCache::apply(fs::path location, std::shared_ptr<const FileProvider> cache) {
  return {std::move(location), std::move(cache), std::make_shared<UnArchiver::DefaultUnArchiver>(),
          std::make_shared<UnArchiver::DefaultUnArchiver>(), std::nullopt};
}

ArchiveCache ArchiveCache::withCache(std::shared_ptr<const FileProvider> value) const {
  ArchiveCache copy = *this;
  copy.cache = std::move(value);
  return copy;
}

ArchiveCache::Result ArchiveCache::get(const util::Artifact& artifact) const {
  ArchiveCache self = *this;
  return Result(
      util::Task<util::Either<ArtifactErrorPtr, ArchiveLocation>>::delay([self, artifact] {
        return ArchiveLocation::of(artifact, self.location);
      }).flatMap([self, artifact](const util::Either<ArtifactErrorPtr, ArchiveLocation>& located) -> FileTask {
        if (located.isLeft()) return FileTask::point(util::Left(located.left()));
        const ArchiveLocation& location = located.right();
        util::Artifact archive = artifact.withUrl(location.archiveUrl);
        FileTask fetch = self.cache->file(archive).computation();
        FileTask unpacked = unpackOnce(self, location.directory, location.archiveUrl, fetch, fetch);
        return unpacked.flatMap([self, location](const Unpacked& base) -> FileTask {
          if (base.isLeft()) return FileTask::point(base);
          return walkInner(self, location, base.right(), 0, location.archiveUrl);
        });
      }));
}

ArchiveCache::OptionalResult ArchiveCache::getIfExists(const util::Artifact& artifact) const {
  using Found = util::Either<ArtifactErrorPtr, std::optional<fs::path>>;
  fs::path root = location;
  return OptionalResult(util::Task<Found>::delay([artifact, root]() -> Found {
    util::Either<ArtifactErrorPtr, ArchiveLocation> located = ArchiveLocation::of(artifact, root);
    if (located.isLeft()) return util::Left(located.left());
    return located.right().findUnpacked();
  }));
}

bool ArchiveCache::operator==(const ArchiveCache& other) const {
  return location == other.location && cache == other.cache && unArchiver == other.unArchiver &&
         streamOpener == other.streamOpener && integrityCheck == other.integrityCheck;
}

std::string ArchiveCache::toString() const {
  std::string check = integrityCheck ? (*integrityCheck ? "Some(true)" : "Some(false)") : "None";
  return "ArchiveCache(" + location.string() + ", " + cache->toString() + ", DefaultUnArchiver, DefaultUnArchiver, " +
         check + ")";
}

}  // namespace dirizada::cache
