// Cold runs of the real `brod` binary whose daemon class path is known: the
// "java-home" launcher cache file is missing and the resolver module
// provisions the JVM, into download and archive caches of the test's own.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "brod/client/build_info.h"
#include "brod/client/versions.h"
#include "brod/launcher/escaping.h"
#include "cold_home.h"
#include "launcher_project.h"
#include "support/http_test_server.h"
#include "support/maven_tree_server.h"

namespace brod::e2e {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

/// Seeds the project's daemon class path and gives it download and archive
/// caches of its own under `caches`.
void useCachesIn(LauncherProject& project, const TempDir& caches) {
  // Seeding the class path leaves the JVM as the part still to be resolved. Downloads and unpacked
  // archives get separate folders, so a test can tell from a path's prefix that a Java home was
  // unpacked and not merely downloaded.
  project.seedClassPath();
  project.env()["DIRIZADA_CACHE"] = (caches / "downloads").string();
  project.env()["DIRIZADA_ARCHIVE_CACHE"] = (caches / "archives").string();
}

// Gives a test one project with its own caches. Tests that loop over cases build a project and
// caches for each case instead, so that no case finds what an earlier one cached.
class ColdRun : public ::testing::Test {
 protected:
  void SetUp() override {
    useCachesIn(project_, caches_);
    project_.env()["XDG_CACHE_HOME"] = (caches_ / "xdg").string();
  }
  std::string javaHomeCache() const { return readWhole(project_.path() / "out/brod-launcher/java-home"); }
  // Builds the exact text expected in the "java-home" file: the escaped key, a newline, then the
  // escaped home, with no newline at the end. The comparison is of whole files, so a change to the
  // launcher's format must be made here too.
  static std::string cacheFile(const std::string& key, const std::string& home) {
    return launcher::Escaping::literalize(key, true) + "\n" + launcher::Escaping::literalize(home, true);
  }
  // Declared before the project, so it is destroyed after it.
  TempDir caches_;
  LauncherProject project_;
};

TEST_F(ColdRun, AJvmArchiveIsUnpackedOnceAndItsHomeCached) {
  if (!testRuntimeArchive()) GTEST_SKIP() << "no JDK under /usr/lib/jvm";
  // The id is the archive's own URL, so no JVM index has to be published for this test, and the
  // same URL is later expected as the cache key.
  std::string id = fileUrl(*testRuntimeArchive());
  project_.write(".brod-jvm-version", id + "\n");
  // Every run names the libraries it maps, so both runs share one environment.
  project_.env()["LD_DEBUG"] = "files";

  RunResult cold = project_.run({"echo"});
  ASSERT_EQ(cold.status, 0) << cold.err;
  std::vector<std::string> homes = linesWith(cold.out, "daemon.javaHome=");
  // Must stop the test on failure, since the lines below call front() on this list.
  ASSERT_EQ(homes.size(), 1u) << cold.out;
  EXPECT_THAT(homes.front(), StartsWith((caches_ / "archives").string() + "/"));
  EXPECT_EQ(fs::path(homes.front()).filename(), kTestRuntimeName);
  EXPECT_EQ(javaHomeCache(), cacheFile(id, homes.front()));
  // LD_DEBUG=files makes the dynamic loader report on standard error, which is why a library's
  // name is looked for there. This positive check also gives the negative one after the warm run
  // its meaning: it shows that the name does appear when the module is loaded.
  EXPECT_THAT(cold.err, HasSubstr("libbrod-resolver"));

  // Same project, caches and environment as before, so the "java-home" file is the difference
  // between the runs. The same home must come back without the resolver module being loaded.
  RunResult warm = project_.run({"echo"});
  ASSERT_EQ(warm.status, 0) << warm.err;
  EXPECT_THAT(linesWith(warm.out, "daemon.javaHome="), ElementsAre(homes.front()));
  EXPECT_THAT(warm.err, Not(HasSubstr("libbrod-resolver")));
}

// Runs each case cold and then warm against one repository tree, which is reached once through a
// file: URL and once through the HTTP server. The two cases also cover both sources of the JVM id
// and index version: the build's defaults and the project's own files.
TEST_F(ColdRun, AJvmOfTheIndexIsProvisionedFromTheDefaultRepositories) {
  if (!testRuntimeArchive()) GTEST_SKIP() << "no JDK under /usr/lib/jvm";
  // Both optionals are dereferenced just below, so the test has to end here if either is empty.
  ASSERT_TRUE(client::BuildInfo::defaultJvmId && client::Versions::dirizadaJvmIndexVersion);
  const std::string defaultId(*client::BuildInfo::defaultJvmId);
  const std::string defaultIndex(*client::Versions::dirizadaJvmIndexVersion);
  TempDir repository;
  testing_support::HttpTestServer server(testing_support::mavenTreeHandler(repository.path()));
  struct Case {
    std::string name;
    std::optional<std::string> id;            // .brod-jvm-version, the build's default when none
    std::optional<std::string> indexVersion;  // .brod-jvm-index-version
    std::string repositories;                 // DIRIZADA_REPOSITORIES
  };
  const Case cases[] = {
      {"the defaults, from a file: repository", std::nullopt, std::nullopt, fileUrl(repository.path())},
      {"the project's id and index, over HTTP", "temurin:17", "0.9", server.url("")},
  };
  // Only the versions asked for are there, so each case shows which one it read.
  publishTestJvmIndex(repository.path(), defaultIndex, defaultId);
  publishTestJvmIndex(repository.path(), "0.9", "temurin:17");
  for (const Case& c : cases) {
    LauncherProject project;
    TempDir caches;
    // Fresh caches for each case force the second one to provision again, which the check on the
    // server's requests relies on.
    useCachesIn(project, caches);
    project.env()["DIRIZADA_REPOSITORIES"] = c.repositories;
    if (c.id) project.write(".brod-jvm-version", *c.id + "\n");
    if (c.indexVersion) project.write(".brod-jvm-index-version", *c.indexVersion + "\n");

    RunResult cold = project.run({"echo"});
    ASSERT_EQ(cold.status, 0) << c.name << ": " << cold.err;
    std::vector<std::string> homes = linesWith(cold.out, "daemon.javaHome=");
    ASSERT_EQ(homes.size(), 1u) << c.name << ": " << cold.out;
    EXPECT_THAT(homes.front(), StartsWith((caches / "archives").string() + "/")) << c.name;
    EXPECT_EQ(fs::path(homes.front()).filename(), kTestRuntimeName) << c.name;
    // The index version is part of the key only when the project sets one: the second case expects
    // "temurin:17:0.9", the first the default id alone.
    std::string key = c.id.value_or(defaultId) + (c.indexVersion ? ":" + *c.indexVersion : "");
    EXPECT_EQ(readWhole(project.path() / "out/brod-launcher/java-home"), cacheFile(key, homes.front())) << c.name;

    RunResult warm = project.run({"echo"});
    ASSERT_EQ(warm.status, 0) << c.name << ": " << warm.err;
    EXPECT_THAT(linesWith(warm.out, "daemon.javaHome="), ElementsAre(homes.front())) << c.name;
  }
  // Only the second case uses the HTTP address, so this shows that its index was fetched from the
  // server and not found elsewhere.
  EXPECT_THAT(server.requests(), Not(IsEmpty()));
}

TEST_F(ColdRun, AJvmTheIndexCannotGiveLeavesNoCacheEntry) {
  if (!testRuntimeArchive()) GTEST_SKIP() << "no JDK under /usr/lib/jvm";
  TempDir repository;
  // The one index published is 0.9, listing the one JVM temurin:17. Each case below gets one of
  // the two wrong, so the first fails at the lookup within the index and the second at the
  // download of the index module.
  publishTestJvmIndex(repository.path(), "0.9", "temurin:17");
  struct Case {
    std::string name;
    std::string indexVersion;
    std::string id;
    std::string message;
  };
  const Case cases[] = {
      {"a JVM the index does not list", "0.9", "nosuch:1", "JVM nosuch not found"},
      {"an index version not published", "0.8", "temurin:17",
       "dirizada.error.ResolutionError$CantDownloadModule: Error downloading io.github.dirizada.jvm:index-"},
  };
  for (const Case& c : cases) {
    LauncherProject project;
    TempDir caches;
    useCachesIn(project, caches);
    project.env()["DIRIZADA_REPOSITORIES"] = fileUrl(repository.path());
    project.write(".brod-jvm-version", c.id + "\n");
    project.write(".brod-jvm-index-version", c.indexVersion + "\n");

    RunResult result = project.run({"echo"});
    // EXPECT rather than ASSERT, so a failure here still lets the remaining checks and cases run.
    EXPECT_EQ(result.status, 1) << c.name;
    EXPECT_THAT(result.err, HasSubstr(c.message)) << c.name << ": " << result.err;
    EXPECT_EQ(result.out, "") << c.name;
    // A leftover entry would matter to later runs, as the launcher takes the Java home from this
    // file when it is valid.
    EXPECT_FALSE(fs::exists(project.path() / "out/brod-launcher/java-home")) << c.name;
  }
}

// Needs no packed runtime and so has no skip. The cache key is the word "system" itself, while the
// value is the real home directory.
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
    TempDir caches;
    useCachesIn(project, caches);
    // The first two bytes are the gzip signature and the rest is plain text, so the file starts
    // like an archive but cannot be unpacked. It is written in every case, though only the first
    // one names it.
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
    // The search covers the caches alone. The corrupt archive itself lies in the project's
    // directory, so a match on its name here would be a copy kept in a cache.
    EXPECT_THAT(entriesEndingWith(caches.path(), ".part"), IsEmpty()) << c.name;
    EXPECT_THAT(entriesEndingWith(caches.path(), "corrupt.tar.gz"), IsEmpty()) << c.name;
  }
}

}  // namespace
}  // namespace brod::e2e
