#pragma once
// Waiting for the exclusive lock of a file in a cache, between threads and
// processes alike.

#include <chrono>
#include <filesystem>
#include <functional>

namespace dirizada::cache {

/// Runs `action` while holding the lock of `file`'s ".lock" file, which is
/// created (with its directory) under the structure lock of `cacheRoot`.
/// While another holder has it, sleeps `pause` between tries. The lock file
/// stays in place afterwards: deleting it would let one waiter lock the
/// deleted file while a newcomer locks a fresh one.
void withFileLock(const std::filesystem::path& cacheRoot, const std::filesystem::path& file,
                  std::chrono::milliseconds pause, const std::function<void()>& action);

}  // namespace dirizada::cache
