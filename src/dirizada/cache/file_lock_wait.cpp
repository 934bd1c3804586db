/*
 * Runs an action under a file's own lock. The structure lock covers only the creation of the lock
 * file, so waiting for one file does not hold it.
 */
#include "dirizada/cache/file_lock_wait.h"

#include <memory>
#include <thread>

#include "dirizada/paths/cache_path.h"
#include "platform/file_lock.h"
#include "platform/fs.h"

namespace dirizada::cache {

void withFileLock(const std::filesystem::path& cacheRoot, const std::filesystem::path& file,
                  std::chrono::milliseconds pause, const std::function<void()>& action) {
  std::filesystem::path lockPath = paths::CachePath::lockFile(file);
  std::unique_ptr<platform::LockFile> lock;
  paths::CachePath::withStructureLock(cacheRoot, [&] {
    platform::createDirectories(lockPath.parent_path());
    lock = std::make_unique<platform::LockFile>(lockPath.string());
  });
  while (!lock->tryLock()) std::this_thread::sleep_for(pause);
  // Unlocks when the action throws too, and before `lock` closes, being declared after it.
  struct Release {
    platform::LockFile& lock;
    ~Release() { lock.unlock(); }
  } release{*lock};
  action();
}

}  // namespace dirizada::cache
