#pragma once
// Which handle of this process holds the lock of each file, so that two
// holders in one process exclude each other whatever the system's locks do
// between handles of one process. For the platform layer's lock files only.

#include <cstdint>
#include <utility>

namespace platform::lock_holders {

/// A file as the system identifies it: device (or volume) and inode (or file index).
using FileKey = std::pair<std::uint64_t, std::uint64_t>;

/// Waits until no handle of this process holds the file, then records `holder`.
void acquire(FileKey file, const void* holder);
/// Records `holder` when no handle holds the file; false, at once, when one does.
bool tryAcquire(FileKey file, const void* holder);
/// Forgets the file's holder and wakes those waiting for it.
void release(FileKey file);

}  // namespace platform::lock_holders
