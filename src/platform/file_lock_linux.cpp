#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "platform/failure.h"
#include "platform/file_lock.h"
#include "platform/interrupted_posix.h"

namespace platform {
namespace {

using FileKey = std::pair<std::uint64_t, std::uint64_t>;

// Which handle of this process holds the lock of each file.
struct HolderTable {
  std::mutex mutex;
  std::condition_variable released;
  std::map<FileKey, const LockFile*> holders;
};

HolderTable& holderTable() {
  static HolderTable* table = new HolderTable();
  return *table;
}

[[noreturn]] void throwErrno(const std::string& what, const std::string& path) {
  throw ioFailure(what + " " + path + ": " + std::strerror(errno));
}

struct flock wholeFile(short type) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = 0;
  range.l_len = 0;
  range.l_pid = 0;  // required to be 0 for open-file-description locks
  return range;
}

}  // namespace

LockFile::LockFile(std::string path) : path_(std::move(path)) {
  fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd_ < 0) throwErrno("Cannot open lock file", path_);
  struct stat info {};
  if (::fstat(fd_, &info) != 0) {
    int saved = errno;
    ::close(fd_);
    errno = saved;
    throwErrno("Cannot inspect lock file", path_);
  }
  device_ = info.st_dev;
  inode_ = info.st_ino;
}

LockFile::~LockFile() {
  if (held_) unlock();
  ::close(fd_);
}

void LockFile::lock() {
  if (held_) return;
  HolderTable& table = holderTable();
  FileKey key{device_, inode_};
  {
    std::unique_lock guard(table.mutex);
    table.released.wait(guard, [&] { return table.holders.count(key) == 0; });
    table.holders[key] = this;
  }
  struct flock range = wholeFile(F_WRLCK);
  if (posix::retryInterrupted([&] { return ::fcntl(fd_, F_OFD_SETLKW, &range); }) != 0) {
    int saved = errno;
    {
      std::lock_guard guard(table.mutex);
      table.holders.erase(key);
    }
    table.released.notify_all();
    errno = saved;
    throwErrno("Cannot lock", path_);
  }
  held_ = true;
}

bool LockFile::tryLock() {
  if (held_) return true;
  HolderTable& table = holderTable();
  FileKey key{device_, inode_};
  std::lock_guard guard(table.mutex);
  if (table.holders.count(key) != 0) return false;
  struct flock range = wholeFile(F_WRLCK);
  if (::fcntl(fd_, F_OFD_SETLK, &range) != 0) {
    if (errno == EAGAIN || errno == EACCES) return false;
    throwErrno("Cannot lock", path_);
  }
  table.holders[key] = this;
  held_ = true;
  return true;
}

bool LockFile::isStillAtPath() const {
  // The open handle keeps the inode alive, so its number cannot be reused:
  // the same number at the path means the path still links this file.
  struct stat atPath {};
  return ::lstat(path_.c_str(), &atPath) == 0 && atPath.st_dev == device_ && atPath.st_ino == inode_;
}

void LockFile::unlock() {
  if (!held_) return;
  struct flock range = wholeFile(F_UNLCK);
  ::fcntl(fd_, F_OFD_SETLK, &range);
  held_ = false;
  HolderTable& table = holderTable();
  {
    std::lock_guard guard(table.mutex);
    table.holders.erase({device_, inode_});
  }
  table.released.notify_all();
}

}  // namespace platform
