// Cold runs of the real `brod` binary whose daemon class path is known: the
// "java-home" launcher cache file is missing and the resolver module
// provisions the JVM, into download and archive caches of the test's own.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "brod/launcher/escaping.h"
#include "cold_home.h"
#include "launcher_project.h"

namespace brod::e2e {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

class ColdRun : public ::testing::Test {
 protected:
  void SetUp() override {
    project_.seedClassPath();
    project_.env()["DIRIZADA_CACHE"] = (caches_ / "downloads").string();
    project_.env()["DIRIZADA_ARCHIVE_CACHE"] = (caches_ / "archives").string();
    project_.env()["XDG_CACHE_HOME"] = (caches_ / "xdg").string();
  }
  std::string javaHomeCache() const { return readWhole(project_.path() / "out/brod-launcher/java-home"); }
  static std::string cacheFile(const std::string& key, const std::string& home) {
    return launcher::Escaping::literalize(key, true) + "\n" + launcher::Escaping::literalize(home, true);
  }

  TempDir caches_;
  LauncherProject project_;
};

TEST_F(ColdRun, AJvmArchiveIsUnpackedOnceAndItsHomeCached) {
  if (!testRuntimeArchive()) GTEST_SKIP() << "no JDK under /usr/lib/jvm";
  std::string id = fileUrl(*testRuntimeArchive());
  project_.write(".brod-jvm-version", id + "\n");
  // Every run names the libraries it maps, so both runs share one environment.
  project_.env()["LD_DEBUG"] = "files";

  RunResult cold = project_.run({"echo"});
  ASSERT_EQ(cold.status, 0) << cold.err;
  std::vector<std::string> homes = linesWith(cold.out, "daemon.javaHome=");
  ASSERT_EQ(homes.size(), 1u) << cold.out;
  EXPECT_THAT(homes.front(), StartsWith((caches_ / "archives").string() + "/"));
  EXPECT_EQ(fs::path(homes.front()).filename(), kTestRuntimeName);
  EXPECT_EQ(javaHomeCache(), cacheFile(id, homes.front()));
  EXPECT_THAT(cold.err, HasSubstr("libbrod-resolver"));

  RunResult warm = project_.run({"echo"});
  ASSERT_EQ(warm.status, 0) << warm.err;
  EXPECT_THAT(linesWith(warm.out, "daemon.javaHome="), ElementsAre(homes.front()));
  EXPECT_THAT(warm.err, Not(HasSubstr("libbrod-resolver")));
}

TEST_F(ColdRun, TheSystemJvmIsTheJavaOnThePath) {
  project_.write(".brod-jvm-version", "system\n");
  RunResult result = project_.run({"echo"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_THAT(linesWith(result.out, "daemon.javaHome="), ElementsAre(LauncherProject::javaHome()));
  EXPECT_EQ(javaHomeCache(), cacheFile("system", LauncherProject::javaHome()));
}

TEST_F(ColdRun, AJvmThatCannotBeProvisionedLeavesNoCacheEntry) {
  struct Case {
    std::string name;
    std::string id;  // "$DIR" stands for the project's directory
    std::string message;
  };
  const Case cases[] = {
      {"corrupt archive", "file://$DIR/corrupt.tar.gz", "corrupt.tar.gz"},
      {"unreachable server", "https://127.0.0.1:1/jdk.tar.gz", "127.0.0.1:1"},
      {"not https", "http://127.0.0.1:1/jdk.tar.gz", "http://127.0.0.1:1/jdk.tar.gz"},
  };
  for (const Case& c : cases) {
    LauncherProject project;
    project.seedClassPath();
    TempDir caches;
    project.env()["DIRIZADA_CACHE"] = (caches / "downloads").string();
    project.env()["DIRIZADA_ARCHIVE_CACHE"] = (caches / "archives").string();
    project.write("corrupt.tar.gz", "\x1f\x8b not really gzip");
    std::string id = c.id;
    if (id.find("$DIR") != std::string::npos) id.replace(id.find("$DIR"), 4, project.path().string());
    project.write(".brod-jvm-version", id + "\n");

    RunResult result = project.run({"echo"});
    EXPECT_EQ(result.status, 1) << c.name;
    // After the progress lines of the download, when there was one.
    EXPECT_THAT(result.err, HasSubstr("Brod launcher failed with unknown exception.\n\nException:\n")) << c.name;
    EXPECT_THAT(result.err, HasSubstr(c.message)) << c.name << ": " << result.err;
    EXPECT_EQ(result.out, "") << c.name;
    EXPECT_FALSE(fs::exists(project.path() / "out/brod-launcher/java-home")) << c.name;
    EXPECT_THAT(entriesEndingWith(caches.path(), ".part"), IsEmpty()) << c.name;
    EXPECT_THAT(entriesEndingWith(caches.path(), "corrupt.tar.gz"), IsEmpty()) << c.name;
  }
}

}  // namespace
}  // namespace brod::e2e
