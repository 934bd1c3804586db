// The local repositories and the file URIs they are built on. The kept
// values are computed once per process; CTest runs each test in a process
// of its own, so each test sets the properties before the first use.

#include "dirizada/local_repositories.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/file_uri.h"
#include "platform/fs.h"
#include "platform/properties.h"
#include "support/native_path.h"
#include "support/temp_dir.h"

namespace dirizada {
namespace {

using testing_support::nativePath;

// How an absolute path of this system shows in a file URI: "/" separators,
// and a "/" before a Windows drive ("/C:/a").
std::string uriPathOf(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path.starts_with('/') ? path : "/" + path;
}

TEST(FileUriOfPath, EncodingAndDirectories) {
  testing_support::TempDir directory;
  const std::string root = directory.path().string();
  const std::string rootUri = "file:" + uriPathOf(root);
  // The drive the POSIX-written rows land on under Windows ("/Z:"), none elsewhere.
  const std::string drive =
      testing_support::kWindowsPaths ? "/" + std::filesystem::current_path().root_name().string() : "";
  std::filesystem::create_directories(directory / "a b");
  const struct {
    std::string path;
    std::string uri;
  } cases[] = {
      {root + "//a b//", rootUri + "/a%20b/"},
      {root + "/missing", rootUri + "/missing"},
      {"/x/#%<>?[]^{|}\"`\\", "file:/x/%23%25%3C%3E%3F%5B%5D%5E%7B%7C%7D%22%60%5C"},
      {"/x/ok_-!.~'()*,;:$&+=@", "file:" + drive + "/x/ok_-!.~'()*,;:$&+=@"},
      {"/x/caf\xC3\xA9\xC2\xA0\x01", "file:" + drive + "/x/caf\xC3\xA9%C2%A0%01"},
      {"/x/./../y", "file:" + drive + "/x/./../y"},
      {"relative", "file:" + uriPathOf(platform::workingDirectory()) + "/relative"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // A backslash is a separator on Windows, no character to escape.
    if (testing_support::posixOnlyText(c.path)) continue;
    EXPECT_EQ(platform::fileUriOfPath(nativePath(c.path)), c.uri);
  }
}

TEST(LocalRepositories, UnderTheHomeDirectory) {
  testing_support::TempDir home;
  std::filesystem::create_directories(home / "my home");
  const std::string homeText = (home / "my home").string();
  auto& properties = platform::Properties::process();
  properties.remove("dirizada.ivy.home");
  properties.remove("ivy.home");
  properties.set("user.home", homeText);
  const std::string homeUri = "file:" + uriPathOf(home.path().string()) + "/my%20home/";
  EXPECT_EQ(LocalRepositories::ivy2HomeUri(), homeUri + ".ivy2/");
  const auto& local = LocalRepositories::ivy2Local()->fields();
  EXPECT_EQ(local.pattern.string(), homeUri + ".ivy2/local/" + ivy::Pattern::defaultPattern().string());
  EXPECT_TRUE(local.dropInfoAttributes);
  EXPECT_TRUE(local.withChecksums);
  EXPECT_EQ(LocalRepositories::Dangerous::maven2Local()->root(), homeUri + ".m2/repository");

  const auto& cache = LocalRepositories::Dangerous::ivy2Cache()->fields();
  EXPECT_EQ(cache.pattern.string(),
            homeUri +
                ".ivy2/cache/(ruvov_[ruvovVersion]/)(sbt_[sbtVersion]/)[organisation]/[module]/[type]s/"
                "[artifact]-[revision](-[classifier]).[ext]");
  ASSERT_TRUE(cache.metadataPatternOpt);
  EXPECT_FALSE(cache.withChecksums);
  EXPECT_FALSE(cache.withSignatures);
  EXPECT_TRUE(cache.dropInfoAttributes);

  // Kept: a later property changes nothing.
  properties.set("dirizada.ivy.home", "/elsewhere");
  EXPECT_EQ(LocalRepositories::ivy2HomeUri(), homeUri + ".ivy2/");
}

TEST(LocalRepositories, IvyHomePropertiesInOrder) {
  auto& properties = platform::Properties::process();
  properties.set("ivy.home", "/second");
  properties.set("dirizada.ivy.home", "ivyhome");
  EXPECT_EQ(LocalRepositories::ivy2HomeUri(), "file:" + uriPathOf(platform::workingDirectory()) + "/ivyhome/");
}

TEST(LocalRepositories, AnIvyHomeThatBreaksThePatternRaisesCannotHappen) {
  platform::Properties::process().set("dirizada.ivy.home", nativePath("/odd(home"));
  try {
    LocalRepositories::Dangerous::ivy2Cache();
    FAIL() << "no failure";
  } catch (const platform::Failure& failure) {
    EXPECT_EQ(failure.message(), "Cannot happen");
  }
  // Not kept: the next use tries again, and fails the same way.
  EXPECT_THROW(LocalRepositories::Dangerous::ivy2Cache(), platform::Failure);
  EXPECT_EQ(LocalRepositories::ivy2Local()->pattern().constStart(),
            "file:" + uriPathOf(nativePath("/odd(home")) + "/local/");
}

}  // namespace
}  // namespace dirizada
