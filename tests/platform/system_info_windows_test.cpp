// The property seeds on Windows, in the JVM's spellings there.

#include <gtest/gtest.h>

#include "platform/env.h"
#include "platform/properties.h"
#include "platform/system_info.h"

namespace platform {
namespace {

TEST(WindowsSystemInfo, SeedsTheJvmsWindowsValues) {
  // The lookups below use at(), which throws on a missing key and so fails the test.
  const auto properties = standardProperties();
  EXPECT_TRUE(properties.at("os.name").starts_with("Windows ")) << properties.at("os.name");
  EXPECT_EQ(properties.at("os.arch"), "amd64");
  EXPECT_EQ(properties.at("path.separator"), ";");
  EXPECT_EQ(properties.at("file.separator"), "\\");
  EXPECT_EQ(properties.at("line.separator"), "\r\n");
  EXPECT_TRUE(properties.at("java.io.tmpdir").ends_with("\\")) << properties.at("java.io.tmpdir");
  EXPECT_EQ(properties.at("os.version").find('.') != std::string::npos, true) << properties.at("os.version");
  // Skips the drive letter: "C:\dir" gives ":\". A current directory on a network share would not
  // match.
  EXPECT_EQ(properties.at("user.dir").substr(1, 2), ":\\") << properties.at("user.dir");
}

TEST(WindowsSystemInfo, TheUsersHomeAndNameAreTheProfiles) {
  const auto account = userAccountProperties();
  // Both variables must exist, since they are dereferenced below.
  ASSERT_TRUE(getEnv("USERPROFILE"));
  ASSERT_TRUE(getEnv("USERNAME"));
  EXPECT_EQ(account.at("user.home"), *getEnv("USERPROFILE"));
  EXPECT_EQ(account.at("user.name"), *getEnv("USERNAME"));
  // Reads the store shared by the whole process, so it holds as long as no earlier test in this
  // program has changed user.home there.
  EXPECT_EQ(Properties::process().get("user.home"), *getEnv("USERPROFILE"));
}

}  // namespace
}  // namespace platform
