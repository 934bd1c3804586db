#include "platform/fs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/failure.h"
#include "support/temp_dir.h"

namespace platform {
namespace {

using brod::testing::TempDir;

mode_t modeOf(const std::string& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

TEST(ReadFileNoFollow, ReadsBytesRefusesLinksAndNamesMissingFiles) {
  TempDir dir;
  dir.write("data", std::string("a\0b\n", 4));
  EXPECT_EQ(readFileNoFollow(dir.file("data")), std::string("a\0b\n", 4));
  std::filesystem::create_symlink(dir.file("data"), dir.file("link"));
  EXPECT_THROW(readFileNoFollow(dir.file("link")), Failure);
  try {
    readFileNoFollow(dir.file("missing"));
    FAIL();
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.typeName(), kNoSuchFileException);
    EXPECT_EQ(failure.message(), dir.file("missing"));
  }
}

TEST(CreatePrivateDirectories, CreatesParentsAndRemovesGroupAndOtherWrite) {
  TempDir dir;
  std::string daemonDir = dir.file("out/brod-daemon");
  createPrivateDirectories(daemonDir);
  EXPECT_TRUE(std::filesystem::is_directory(daemonDir));
  EXPECT_EQ(modeOf(daemonDir) & 022, 0u);

  ::chmod(daemonDir.c_str(), 0777);
  createPrivateDirectories(daemonDir + "/");
  EXPECT_EQ(modeOf(daemonDir), 0755u);

  dir.write("file", "");
  EXPECT_THROW(createPrivateDirectories(dir.file("file")), Failure);
}

TEST(Paths, AbsoluteIsJoinedNotNormalisedAndCanonicalResolves) {
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(absolutePath("a/../b"), std::string(cwd) + "/a/../b");
  EXPECT_EQ(absolutePath("/x/./y"), "/x/./y");
  EXPECT_EQ(absolutePath(""), cwd);
  TempDir dir;
  std::filesystem::create_directories(dir.file("real/sub"));
  std::filesystem::create_symlink(dir.file("real"), dir.file("link"));
  EXPECT_EQ(canonicalPath(dir.file("link/sub/..")), canonicalPath(dir.path()) + "/real");
}

}  // namespace
}  // namespace platform
