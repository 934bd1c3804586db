#include <io.h>

#include <utility>

#include "platform/failure.h"
#include "platform/file_lock.h"
#include "platform/lock_holders.h"
#include "platform/wide_windows.h"

namespace platform {
namespace {

using lock_holders::FileKey;

// A lock file in use elsewhere (held open without sharing, or being deleted)
// fails as kAccessDeniedException, which the cache's locks try again.
[[noreturn]] void throwLastError(const std::string& what, const std::string& path) {
  throw windows::fileFailure(what + " " + path, GetLastError());
}

// The range a JVM's FileChannel.lock() takes: from 0, Long.MAX_VALUE bytes.
// Byte-range locks conflict where ranges overlap, and UnlockFileEx needs the
// range it was given.
constexpr DWORD kRangeLow = MAXDWORD;
constexpr DWORD kRangeHigh = 0x7FFFFFFF;

HANDLE handleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

bool fileKey(HANDLE file, FileKey& key, DWORD* links = nullptr) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info)) return false;
  key = {info.dwVolumeSerialNumber, static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
  if (links != nullptr) *links = info.nNumberOfLinks;
  return true;
}

}  // namespace

LockFile::LockFile(std::string path) : path_(std::move(path)) {
  // Not inherited by children; a link in the last component is opened as
  // itself and refused.
  windows::OwnedHandle file(CreateFileW(std::filesystem::path(path_).c_str(), GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.valid()) throwLastError("Cannot open lock file", path_);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file.get(), &info)) throwLastError("Cannot inspect lock file", path_);
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    throw ioFailure("Cannot open lock file " + path_ + ": it is a symbolic link");
  }
  FileKey key;
  fileKey(file.get(), key);
  device_ = key.first;
  inode_ = key.second;
  fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(file.get()), 0);
  if (fd_ < 0) throw ioFailure("Cannot open lock file " + path_ + ": no descriptor left");
  file.release();
}

LockFile::~LockFile() {
  if (held_) unlock();
  _close(fd_);
}

void LockFile::lock() {
  if (held_) return;
  lock_holders::acquire({device_, inode_}, this);
  OVERLAPPED from{};
  if (!LockFileEx(handleOf(fd_), LOCKFILE_EXCLUSIVE_LOCK, 0, kRangeLow, kRangeHigh, &from)) {
    const DWORD error = GetLastError();
    lock_holders::release({device_, inode_});
    SetLastError(error);
    throwLastError("Cannot lock", path_);
  }
  held_ = true;
}

bool LockFile::tryLock() {
  if (held_) return true;
  if (!lock_holders::tryAcquire({device_, inode_}, this)) return false;
  OVERLAPPED from{};
  if (!LockFileEx(handleOf(fd_), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, kRangeLow, kRangeHigh,
                  &from)) {
    const DWORD error = GetLastError();
    lock_holders::release({device_, inode_});
    // An access-denied answer to a try comes from another holder too (a
    // file another process keeps in use), so it counts as held, not as a fault.
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING || error == ERROR_ACCESS_DENIED) return false;
    SetLastError(error);
    throwLastError("Cannot lock", path_);
  }
  held_ = true;
  return true;
}

bool LockFile::isStillAtPath() const {
  windows::OwnedHandle atPath(CreateFileW(std::filesystem::path(path_).c_str(), FILE_READ_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  FileKey there, held;
  DWORD links = 0;
  if (!atPath.valid() || !fileKey(atPath.get(), there) || !fileKey(handleOf(fd_), held, &links)) return false;
  FILE_STANDARD_INFO standard{};
  if (GetFileInformationByHandleEx(handleOf(fd_), FileStandardInfo, &standard, sizeof standard) &&
      standard.DeletePending) {
    return false;
  }
  return links > 0 && there == held;
}

void LockFile::unlock() {
  if (!held_) return;
  OVERLAPPED from{};
  UnlockFileEx(handleOf(fd_), 0, kRangeLow, kRangeHigh, &from);
  held_ = false;
  lock_holders::release({device_, inode_});
}

}  // namespace platform
