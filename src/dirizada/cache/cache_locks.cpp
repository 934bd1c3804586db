#include "dirizada/cache/cache_locks.h"

#include <memory>
#include <mutex>
#include <set>

#include "dirizada/cache/internal/windows_retries.h"
#include "dirizada/paths/cache_path.h"
#include "dirizada/paths/util.h"
#include "platform/file_lock.h"
#include "platform/fs.h"

namespace dirizada::cache {
namespace {

struct UrlLocks {
  std::mutex guard;
  std::set<std::string, std::less<>> held;
};

UrlLocks& urlLocks() {
  static UrlLocks locks;
  return locks;
}

}  // namespace

const internal::Retry& CacheLocks::defaultRetry() {
  static const internal::Retry retry{4, Duration::ofMillis(100), 2.0};
  return retry;
}

void CacheLocks::withLockOrErased(const std::filesystem::path& cache, const std::filesystem::path& file,
                                  const internal::Retry& retry, const std::function<void()>& action,
                                  const std::function<bool()>& ifLockedDone) {
  const std::filesystem::path lockPath = paths::CachePath::lockFile(file);
  // Opening under the structure lock orders it against moves into the cache.
  // On Windows a lock file that another program has open without sharing,
  // or is deleting, refuses access for a while: that open is tried again.
  const auto open = [&] {
    return paths::CachePath::withStructureLock(cache, [&] {
      return retry.retry(
          [&] {
            return paths::Util::inDirectory(lockPath.parent_path(),
                                            [&] { return std::make_unique<platform::LockFile>(lockPath.string()); });
          },
          internal::accessDeniedOnWindows);
    });
  };
  std::unique_ptr<platform::LockFile> lock = open();
  for (;;) {
    if (lock->tryLock()) {
      if (lock->isStillAtPath()) break;
      // Another tool deleted the file we waited on; lock the one there now.
      // Our handle goes first: on Windows it keeps a deleted file's name
      // taken, and the new open would be refused until it closes.
      lock.reset();
      lock = open();
      continue;
    }
    if (ifLockedDone()) return;
  }
  struct Release {
    platform::LockFile& lock;
    ~Release() { lock.unlock(); }
  } release{*lock};
  action();
}

bool CacheLocks::markUrl(const std::string& url) {
  auto& locks = urlLocks();
  std::lock_guard guard(locks.guard);
  return locks.held.insert(url).second;
}

void CacheLocks::unmarkUrl(const std::string& url) {
  auto& locks = urlLocks();
  std::lock_guard guard(locks.guard);
  locks.held.erase(locks.held.find(url));
}

}  // namespace dirizada::cache
