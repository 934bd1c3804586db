#include "vado/dirs.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/properties.h"
#include "support/native_path.h"
#include "vado/path_error_of.h"

namespace vado {
namespace {

TEST(Dirs, RootIsTheRootDirectory) {
  EXPECT_EQ(root().toString(), testing_support::nativePath("/"));
  EXPECT_EQ(root().segmentCount(), 0);
}

TEST(Dirs, PwdIsTakenOnceAndDoesNotFollowTheProcess) {
  const std::filesystem::path started = std::filesystem::current_path();
  const Path first = pwd();
  EXPECT_EQ(first.toString(), started.string());

  std::filesystem::current_path(std::filesystem::temp_directory_path());
  const Path second = pwd();
  std::filesystem::current_path(started);
  EXPECT_EQ(first, second);
}

// One sequence, because home is computed once per process and this is the
// only test that asks for it.
TEST(Dirs, HomeIsReadFromTheProperty) {
  platform::Properties& properties = platform::Properties::process();
  properties.remove("user.home");
  EXPECT_THROW(home(), platform::Failure);

  // A failure stores nothing, so the next use computes the value again.
  properties.set("user.home", "rel/home");
  EXPECT_EQ(pathErrorOf([] { home(); }),
            "requirement failed: " + testing_support::nativeSeparators("rel/home") + " is not an absolute path");

  properties.set("user.home", "/home/u/../v");
  EXPECT_EQ(home().toString(), testing_support::nativePath("/home/v"));

  properties.set("user.home", "/elsewhere");
  EXPECT_EQ(home().toString(), testing_support::nativePath("/home/v"));
}

}  // namespace
}  // namespace vado
