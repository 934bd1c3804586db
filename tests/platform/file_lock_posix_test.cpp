// What file locks must do on POSIX systems: private lock files, links
// refused, and exclusion with the JVM daemon's file-channel locks.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/failure.h"
#include "platform/file_lock.h"
#include "support/jvm_daemon.h"
#include "support/temp_dir.h"

namespace platform {
namespace {

using testing_support::TempDir;

TEST(LockFile, CreatesAPrivateFileWithoutTruncatingAndRefusesLinks) {
  TempDir dir;
  dir.write("existing", "keep");
  { LockFile lock(dir.file("existing")); }
  EXPECT_EQ(dir.read("existing"), "keep");

  { LockFile lock(dir.file("fresh")); }
  struct stat info {};
  ASSERT_EQ(::stat(dir.file("fresh").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & (S_IWGRP | S_IWOTH), 0u);

  std::filesystem::create_symlink(dir.file("existing"), dir.file("link"));
  EXPECT_THROW(LockFile(dir.file("link")), Failure);
  EXPECT_THROW(LockFile(dir.file("missing-dir/lock")), Failure);
}

// The daemon is a JVM: its FileChannel lock and ours must see each other.
TEST(LockFile, ConflictsWithAJvmFileChannelLockBothWays) {
  TempDir dir;
  auto daemon = testing_support::startTestDaemon(dir.path());
  ASSERT_TRUE(testing_support::waitForDaemonLock(dir.path(), *daemon, 20000)) << dir.read("stderr");
  LockFile ours(dir.file("daemonLock"));
  EXPECT_FALSE(ours.tryLock());
  daemon->destroyForcibly();
  daemon->waitFor();
  EXPECT_TRUE(ours.tryLock());

  // Held by us, the JVM cannot take it and says so.
  auto second = testing_support::startTestDaemon(dir.path());
  EXPECT_EQ(second->waitFor(), 2);
  EXPECT_NE(dir.read("stderr").find("daemonLock is held by another process"), std::string::npos);
}

}  // namespace
}  // namespace platform
