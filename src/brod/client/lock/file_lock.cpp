/*
 * Implements an inter-process lock on one open lock file. The lock object and the handles it gives
 * out share that open file, so a handle can still release the lock after the lock object is gone.
 */
#include "brod/client/lock/file_lock.h"

#include <cstdint>

#include "platform/file_lock.h"
#include "platform/text.h"

namespace brod::client::lock {

FileLock::FileLock(std::string path) : path_(std::move(path)) { initializeIfNeeded(); }

FileLock::~FileLock() = default;

void FileLock::initializeIfNeeded() {
  if (!raf_) raf_ = std::make_shared<platform::LockFile>(path_);
}

std::unique_ptr<Locked> FileLock::lock() {
  initializeIfNeeded();
  raf_->lock();
  return std::make_unique<FileLocked>(raf_);
}

bool FileLock::probe() {
  initializeIfNeeded();
  // A successful try really takes the lock, so it has to be given back before reporting that it
  // was free.
  if (!raf_->tryLock()) return false;
  raf_->unlock();
  return true;
}

std::string FileLock::toString() const {
  return "FileLock{@" + platform::toHexString(reinterpret_cast<std::uintptr_t>(this)) + ", path='" + path_ + "'}";
}

void FileLocked::close() { file_->unlock(); }

}  // namespace brod::client::lock
