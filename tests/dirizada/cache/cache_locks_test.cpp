/*
 * Tests the two locks that keep cache users apart: one on a lock file beside the cached file and
 * one per URL. When the file lock is taken, withLockOr runs its alternative; an empty answer means
 * try again, and a value ends the call with that value. The URL lock does not wait but returns an
 * empty optional. Latches fix the order between threads, so contention is certain and not left to
 * timing.
 */
#include "dirizada/cache/cache_locks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "platform/concurrency.h"
#include "support/temp_dir.h"

namespace dirizada::cache {
namespace {

TEST(CacheLocks, OneHolderAtATimeTheOtherRunsItsAlternative) {
  testing_support::TempDir dir;
  const auto file = dir / "cache/https/h/a.jar";
  platform::CountDownLatch holding(1);
  platform::CountDownLatch release(1);
  platform::CountDownLatch released(1);
  std::thread holder([&] {
    CacheLocks::withLockOr<int>(
        dir / "cache", file, CacheLocks::defaultRetry(),
        [&] {
          holding.countDown();
          release.await();
          return 1;
        },
        [] { return std::optional<int>(); });
    // Reached only after withLockOr has returned, so the lock has been given up by the time this
    // latch opens.
    released.countDown();
  });
  // Without this wait the main thread could take the lock first, and the alternative would not
  // run.
  holding.await();
  EXPECT_TRUE(std::filesystem::exists(file.string() + ".lock"));
  int alternatives = 0;
  const int got = CacheLocks::withLockOr<int>(
      dir / "cache", file, CacheLocks::defaultRetry(), [] { return 2; },
      [&]() -> std::optional<int> {
        // Frees the holder and waits until it is done: the next try finds the lock free.
        if (++alternatives > 1) return -1;
        // The release must come before the wait: the holder is blocked on it, so the reverse order
        // would hang both threads.
        release.countDown();
        released.await();
        return std::nullopt;
      });
  holder.join();
  EXPECT_EQ(got, 2);
  EXPECT_EQ(alternatives, 1);
}

TEST(CacheLocks, AlternativeValueEndsTheCallAndFailuresReleaseTheLock) {
  testing_support::TempDir dir;
  const auto file = dir / "a";
  // The lock is not reentrant: the inner call on the same file and thread finds it taken and
  // returns the 7 of its alternative without running its body.
  const int fromAlternative = CacheLocks::withLockOr<int>(
      dir.path(), file, CacheLocks::defaultRetry(),
      [&] {
        return CacheLocks::withLockOr<int>(
            dir.path(), file, CacheLocks::defaultRetry(), [] { return 1; }, [] { return std::optional<int>(7); });
      },
      [] { return std::optional<int>(); });
  EXPECT_EQ(fromAlternative, 7);
  EXPECT_THROW(CacheLocks::withLockOr<int>(
                   dir.path(), file, CacheLocks::defaultRetry(), []() -> int { throw std::runtime_error("x"); },
                   [] { return std::optional<int>(); }),
               std::runtime_error);
  // Shows that the exception above freed the lock: if it were still held, the alternative would
  // answer -1.
  EXPECT_EQ(CacheLocks::withLockOr<int>(
                dir.path(), file, CacheLocks::defaultRetry(), [] { return 3; }, [] { return std::optional<int>(-1); }),
            3);
}

TEST(CacheLocks, LockOfADeletedLockFileIsNotTrusted) {
  // JVM tools delete the lock file after use: a waiter whose handle still
  // names the deleted file must lock the file now at the path instead.
  testing_support::TempDir dir;
  const auto file = dir / "a";
  const std::string lockPath = file.string() + ".lock";
  platform::CountDownLatch holding(1);
  platform::CountDownLatch release(1);
  std::thread holder([&] {
    CacheLocks::withLockOr<int>(
        dir.path(), file, CacheLocks::defaultRetry(),
        [&] {
          holding.countDown();
          release.await();
          // Deleted while the lock is still held, so a waiter that already opened the file keeps a
          // handle to a file no longer at the path.
          std::filesystem::remove(lockPath);
          return 1;
        },
        [] { return std::optional<int>(); });
  });
  holding.await();
  bool released = false;
  // The body looks at the path while holding the lock; a lock taken on the deleted file would
  // report false.
  const bool lockFileThere = CacheLocks::withLockOr<bool>(
      dir.path(), file, CacheLocks::defaultRetry(), [&] { return std::filesystem::exists(lockPath); },
      [&]() -> std::optional<bool> {
        // The alternative can run many times, so the flag opens the latch once. It does not wait
        // for the holder to finish, which lets retries overlap the deletion.
        if (!released) release.countDown();
        released = true;
        std::this_thread::yield();
        return std::nullopt;
      });
  holder.join();
  EXPECT_TRUE(lockFileThere);
}

TEST(CacheLocks, UrlLockRefusesASecondHolder) {
  const std::string url = "https://h/a.jar";
  // The inner call on the same URL gets an empty optional, so the outer call returns an optional
  // holding false. The two levels must be told apart: an empty outer result would mean that even
  // the first lock was refused.
  const auto outer =
      CacheLocks::withUrlLock(url, [&] { return CacheLocks::withUrlLock(url, [] { return 1; }).has_value(); });
  ASSERT_TRUE(outer);
  EXPECT_FALSE(*outer);
  EXPECT_THROW(CacheLocks::withUrlLock(url, []() -> int { throw std::runtime_error("x"); }), std::runtime_error);
  // Succeeds only if both the normal return and the exception above released the URL.
  EXPECT_EQ(CacheLocks::withUrlLock(url, [] { return 5; }), 5);
}

}  // namespace
}  // namespace dirizada::cache
