#pragma once
// A lock file that the daemon, a separate JVM program, locks the same way.

#include <memory>
#include <string>

#include "brod/client/lock/lock.h"

namespace platform {
class LockFile;
}

namespace brod::client::lock {

class FileLock : public Lock {
 public:
  /// Opens the file at once, creating it when absent (never following a link).
  explicit FileLock(std::string path);
  ~FileLock() override;

  std::unique_ptr<Locked> lock() override;
  bool probe() override;
  /// "FileLock{@<identity in hex>, path='<path>'}".
  std::string toString() const override;
  const std::string& path() const { return path_; }

 private:
  /// Opens the file when it has no open handle.
  void initializeIfNeeded();

  std::string path_;
  std::shared_ptr<platform::LockFile> raf_;
};

class FileLocked : public Locked {
 public:
  explicit FileLocked(std::shared_ptr<platform::LockFile> file) : file_(std::move(file)) {}
  void close() override;

 private:
  std::shared_ptr<platform::LockFile> file_;
};

}  // namespace brod::client::lock
