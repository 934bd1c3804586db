// Locks between two Windows processes: LockFileEx ranges conflict across
// processes, the way the JVM daemon's file-channel locks meet ours.

#include <gtest/gtest.h>

#include <filesystem>

#include "held_open_windows.h"
#include "platform/failure.h"
#include "platform/file_lock.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "support/failure_text.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace platform {
namespace {

using testing_support::TempDir;

constexpr std::chrono::seconds kStartTime{60};

std::string tryInChild(const std::string& path) {
  ProcessSpec spec;
  spec.command = {BROD_TEST_CHILD, "lock", path};
  return runAndCapture(spec).output;
}

TEST(WindowsLockFile, TwoProcessesExcludeEachOther) {
  TempDir dir;
  const std::string path = dir.file("daemonLock");
  {
    LockFile ours(path);
    ASSERT_TRUE(ours.tryLock());
    EXPECT_EQ(tryInChild(path), "busy\n");
    ours.unlock();
    EXPECT_EQ(tryInChild(path), "locked\n");
  }

  ProcessSpec holder;
  holder.command = {BROD_TEST_CHILD, "hold", path};
  holder.stdIn = Redirect::pipe();
  holder.stdOut = Redirect::file(dir.file("held"));
  std::shared_ptr<Process> child = Process::start(holder);
  ASSERT_TRUE(testing_support::waitUntil([&] { return dir.read("held") == "held\n"; }, kStartTime));
  LockFile ours(path);
  EXPECT_FALSE(ours.tryLock());
  EXPECT_EQ(tryInChild(path), "busy\n");
  // Ending its standard input makes the holder unlock and exit.
  std::shared_ptr<Process> found = Process::find(child->pid());
  child.reset();
  ASSERT_TRUE(testing_support::waitUntil([&] { return !found || !found->isAlive(); }, kStartTime));
  EXPECT_TRUE(ours.tryLock());
}

TEST(WindowsLockFile, ALockFileOpenElsewhereWithoutSharingIsAccessDenied) {
  // What a tool that holds the lock file open exclusively, or one deleting
  // it, answers; the cache tries such an open again.
  TempDir dir;
  dir.write("busy.lock", "");
  HeldOpen exclusive(dir, dir.path() / "busy.lock", "none");
  ASSERT_TRUE(exclusive.opened());
  EXPECT_EQ(testing_support::failureType([&] { LockFile lock(dir.file("busy.lock")); }), kAccessDeniedException);
  ASSERT_TRUE(exclusive.release());
  LockFile lock(dir.file("busy.lock"));
  EXPECT_TRUE(lock.tryLock());
}

TEST(WindowsLockFile, KeepsContentAndRefusesLinksAndMissingFolders) {
  TempDir dir;
  dir.write("existing", "keep");
  { LockFile lock(dir.file("existing")); }
  EXPECT_EQ(dir.read("existing"), "keep");

  std::error_code unsupported;
  std::filesystem::create_symlink(dir / "existing", dir / "link", unsupported);
  if (!unsupported) {
    EXPECT_THROW(LockFile(dir.file("link")), Failure);
  }
  EXPECT_THROW(LockFile(dir.file("missing-dir\\lock")), Failure);
}

TEST(WindowsLockFile, ALockFileReplacedAtItsPathIsNoLongerThere) {
  TempDir dir;
  LockFile lock(dir.file("lock"));
  EXPECT_TRUE(lock.isStillAtPath());
  std::filesystem::rename(dir / "lock", dir / "moved");
  dir.write("lock", "");
  EXPECT_FALSE(lock.isStillAtPath());
}

}  // namespace
}  // namespace platform
