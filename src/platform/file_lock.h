#pragma once
// Advisory whole-file exclusive locks that a JVM's FileChannel locks on the
// same file conflict with, in both directions. On Linux these are
// open-file-description locks: they belong to the open handle, not to the
// process, so closing one handle never drops a lock held through another, and
// two handles of one process exclude each other as two processes do. A
// process-wide table gives that same in-process exclusion on systems whose
// locks belong to the process.

#include <cstdint>
#include <string>

namespace platform {

class LockFile {
 public:
  /// Opens the file read-write, creating it (mode 0644 less the umask) when
  /// absent and never truncating it. A symbolic link is refused. The handle is
  /// close-on-exec. Throws an input/output Failure.
  explicit LockFile(std::string path);
  ~LockFile();
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;

  const std::string& path() const { return path_; }
  /// Waits without a time limit until this handle holds the lock.
  void lock();
  /// Takes the lock when nobody else holds it; false, at once, when somebody does.
  bool tryLock();
  /// Releases a lock this handle holds; the file stays open.
  void unlock();
  /// Whether the path still names this handle's file: another program may
  /// have deleted or replaced it, and a lock on a deleted file excludes nobody.
  bool isStillAtPath() const;

 private:
  std::string path_;
  int fd_;
  std::uint64_t device_ = 0;
  std::uint64_t inode_ = 0;
  bool held_ = false;
};

}  // namespace platform
