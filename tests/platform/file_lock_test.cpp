/*
 * Checks that LockFile objects on one path exclude each other even inside a single process.
 */
#include "platform/file_lock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "support/temp_dir.h"

namespace platform {
namespace {

using testing_support::TempDir;

TEST(LockFile, TwoHandlesInOneProcessExcludeEachOther) {
  TempDir dir;
  // Both objects can be open at once, because constructing one takes no lock.
  LockFile first(dir.file("lock"));
  LockFile second(dir.file("lock"));
  EXPECT_TRUE(first.tryLock());
  EXPECT_FALSE(second.tryLock());
  first.unlock();
  EXPECT_TRUE(second.tryLock());
  second.unlock();
}

TEST(LockFile, BlockingLockWaitsForTheHolder) {
  TempDir dir;
  LockFile holder(dir.file("lock"));
  holder.lock();
  // The async policy forces a thread of its own. A deferred task would only run inside get(), and
  // wait_for would not report a timeout.
  auto waiter = std::async(std::launch::async, [&] {
    LockFile other(dir.file("lock"));
    other.lock();
    other.unlock();
    return true;
  });
  EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  // This must come before get(), which would otherwise wait forever on the blocked thread.
  holder.unlock();
  EXPECT_TRUE(waiter.get());
}

TEST(LockFile, ClosingAnotherHandleKeepsTheLock) {
  TempDir dir;
  LockFile holder(dir.file("lock"));
  ASSERT_TRUE(holder.tryLock());
  { LockFile opened(dir.file("lock")); }
  // Classic POSIX fcntl locks vanish when the process closes any descriptor of the file, so the
  // holder's lock must outlive the handle just closed.
  LockFile probe(dir.file("lock"));
  EXPECT_FALSE(probe.tryLock());
}

}  // namespace
}  // namespace platform
