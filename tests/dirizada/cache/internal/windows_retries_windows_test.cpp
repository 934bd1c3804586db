// The cache's Windows rules against files that really are in use: Wine, like
// Windows, refuses to replace or reopen a file that a handle keeps open
// without the sharing asked for.

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>

#include "dirizada/cache/cache_locks.h"
#include "dirizada/cache/internal/windows_retries.h"
#include "platform/failure.h"
#include "platform/fs.h"
#include "support/failure_text.h"
#include "support/temp_dir.h"

namespace dirizada::cache::internal {
namespace {

using testing_support::failureType;
using testing_support::TempDir;

// A handle on a file as another program keeps it: with the sharing given
// (a JVM's readers share reads and writes, never deletion or renaming).
class HeldOpen {
 public:
  HeldOpen(const std::filesystem::path& path, DWORD sharing)
      : handle_(CreateFileW(path.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING, 0, nullptr)) {}
  HeldOpen(const HeldOpen&) = delete;
  HeldOpen& operator=(const HeldOpen&) = delete;
  ~HeldOpen() { close(); }
  bool open() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE handle() const { return handle_; }
  void close() {
    if (open()) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_;
};

constexpr DWORD kReadersSharing = FILE_SHARE_READ | FILE_SHARE_WRITE;

TEST(WindowsRetriesInUse, AMoveOntoAJarInUseFailsWhileItStaysOpenAndGoesThroughOnceItCloses) {
  TempDir dir;
  dir.write("a.jar", "old");
  dir.write(".a.jar.part", "new");
  HeldOpen reader(dir / "a.jar", kReadersSharing);
  ASSERT_TRUE(reader.open());
  EXPECT_EQ(failureType([&] {
              moveWhenFree(dir / ".a.jar.part", dir / "a.jar", Retry{3, Duration::ofMillis(1), 1.0});
            }),
            platform::kAccessDeniedException);
  EXPECT_EQ(dir.read("a.jar"), "old");
  EXPECT_EQ(dir.read(".a.jar.part"), "new");

  int refusals = 0;
  // The reader lets go when a move has been refused, so the next attempt
  // finds the file free.
  const Retry::Accepted closingOnRefusal = [&](std::exception_ptr failure) {
    const bool accepted = accessDeniedOnWindows(failure);
    if (accepted && ++refusals == 1) reader.close();
    return accepted;
  };
  Retry{5, Duration::ofMillis(1), 2.0}.retry(
      [&] {
        platform::moveReplacing(dir / ".a.jar.part", dir / "a.jar");
        return true;
      },
      closingOnRefusal);
  EXPECT_EQ(refusals, 1);
  EXPECT_EQ(dir.read("a.jar"), "new");
}

TEST(WindowsRetriesInUse, ALockFileOpenElsewhereWithoutSharingFailsAfterTheRetries) {
  TempDir dir;
  dir.write("a.jar.lock", "");
  const Retry retry{3, Duration::ofMillis(1), 1.0};
  const auto lockAndRun = [&] {
    return CacheLocks::withLockOr<int>(
        dir.path(), dir / "a.jar", retry, [] { return 1; }, [] { return std::optional<int>(2); });
  };
  {
    HeldOpen exclusive(dir / "a.jar.lock", 0);
    ASSERT_TRUE(exclusive.open());
    EXPECT_EQ(failureType(lockAndRun), platform::kAccessDeniedException);
  }
  EXPECT_EQ(lockAndRun(), 1);
}

TEST(WindowsRetriesInUse, ALockHeldThroughAnotherProgramsHandleCountsAsLocked) {
  TempDir dir;
  dir.write("a.jar.lock", "");
  // A handle of its own, outside the platform's lock table: what another
  // process's lock looks like from here.
  HeldOpen other(dir / "a.jar.lock", kReadersSharing | FILE_SHARE_DELETE);
  ASSERT_TRUE(other.open());
  OVERLAPPED from{};
  ASSERT_TRUE(
      LockFileEx(other.handle(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, 0x7FFFFFFF, &from));
  int alternatives = 0;
  const int got = CacheLocks::withLockOr<int>(
      dir.path(), dir / "a.jar", CacheLocks::defaultRetry(), [] { return 1; },
      [&]() -> std::optional<int> {
        ++alternatives;
        return 2;
      });
  EXPECT_EQ(got, 2);
  EXPECT_EQ(alternatives, 1);
  UnlockFileEx(other.handle(), 0, MAXDWORD, 0x7FFFFFFF, &from);
  EXPECT_EQ(CacheLocks::withLockOr<int>(
                dir.path(), dir / "a.jar", CacheLocks::defaultRetry(), [] { return 1; },
                [] { return std::optional<int>(2); }),
            1);
}

}  // namespace
}  // namespace dirizada::cache::internal
