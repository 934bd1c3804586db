/*
 * Implements LockFile with Linux open-file-description locks. Each lock is taken in two stages,
 * first the entry in the process-wide holder table, then the kernel lock on the file, and a
 * failure in the second stage gives the first one back. Both stages are given up in the reverse
 * order. The table is keyed by the device and inode read at opening, so two paths to one file
 * share an entry.
 */
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <utility>

#include "platform/failure.h"
#include "platform/file_lock.h"
#include "platform/interrupted_posix.h"
#include "platform/lock_holders.h"

namespace platform {
namespace {

[[noreturn]] void throwErrno(const std::string& what, const std::string& path) {
  throw ioFailure(what + " " + path + ": " + std::strerror(errno));
}

struct flock wholeFile(short type) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = 0;
  // A length of 0 reaches to the end of the file however far it grows, so an empty file is covered
  // too.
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
    // A constructor that throws runs no destructor, so the descriptor is closed here; errno is
    // saved because close may overwrite it.
    int saved = errno;
    ::close(fd_);
    errno = saved;
    throwErrno("Cannot inspect lock file", path_);
  }
  device_ = info.st_dev;
  inode_ = info.st_ino;
}

LockFile::~LockFile() {
  // Closing the descriptor would end the kernel lock but leave the entry in the holder table.
  if (held_) unlock();
  ::close(fd_);
}

void LockFile::lock() {
  if (held_) return;
  lock_holders::acquire({device_, inode_}, this);
  struct flock range = wholeFile(F_WRLCK);
  if (posix::retryInterrupted([&] { return ::fcntl(fd_, F_OFD_SETLKW, &range); }) != 0) {
    int saved = errno;
    lock_holders::release({device_, inode_});
    errno = saved;
    throwErrno("Cannot lock", path_);
  }
  held_ = true;
}

bool LockFile::tryLock() {
  if (held_) return true;
  if (!lock_holders::tryAcquire({device_, inode_}, this)) return false;
  struct flock range = wholeFile(F_WRLCK);
  if (::fcntl(fd_, F_OFD_SETLK, &range) != 0) {
    const int error = errno;
    lock_holders::release({device_, inode_});
    // Either code means that another handle has the lock, which is an answer and not a failure.
    if (error == EAGAIN || error == EACCES) return false;
    errno = error;
    throwErrno("Cannot lock", path_);
  }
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
  // The kernel lock goes first: were the table entry freed before it, another handle here could
  // get the entry and still find the file locked.
  struct flock range = wholeFile(F_UNLCK);
  ::fcntl(fd_, F_OFD_SETLK, &range);
  held_ = false;
  lock_holders::release({device_, inode_});
}

}  // namespace platform
