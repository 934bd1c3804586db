// A real JDK, packed as a tar.gz and listed in the JVM index module of this
// platform, which is published in a Maven repository: the index is fetched
// through the resolver front end, the JDK provisioned by id and run.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "dirizada/cache/file_provider.h"
#include "dirizada/error/resolution_error.h"
#include "dirizada/jvm/java_home.h"
#include "dirizada/maven/maven_repository.h"
#include "jvm_fixture.h"
#include "recording_logger.h"
#include "support/http_test_server.h"
#include "support/jdk_archive.h"
#include "support/maven_layout.h"
#include "support/maven_tree_server.h"

namespace dirizada::jvm {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::StartsWith;

class JvmEndToEndTest : public JvmFixture {
 protected:
  static constexpr const char* kIndexVersion = "0.3.1";

  /// A download cache, an archive cache and a JVM cache of this platform
  /// under `caches`, the cache's index fetched from the repository.
  static JavaHome homesFrom(const fs::path& caches, const std::string& repositoryRoot,
                            std::shared_ptr<cache::CacheLogger> logger = std::make_shared<RecordingLogger>()) {
    cache::FileCache downloads = cache::FileCache::apply(caches / "downloads").withLogger(std::move(logger));
    cache::ArchiveCache archives =
        cache::ArchiveCache::apply(caches / "arc", std::make_shared<cache::FileCacheProvider>(downloads));
    util::Task<JvmIndex> index =
        JvmIndex::load(fetchThrough(downloads, {maven::MavenRepository::apply(repositoryRoot)}),
                       JvmChannel::module(JvmChannel::centralModule(), kIndexVersion), downloads.logger);
    JavaHome homes = JavaHome::apply().withCache(JvmCache::apply(archives).withIndex(index)).withUpdate(true);
    homes.allowSystem = false;
    return homes;
  }
};

TEST_F(JvmEndToEndTest, AJdkOfThePublishedIndexIsDownloadedUnpackedAndRuns) {
  std::optional<fs::path> jdk = testing_support::installedJdk();
  if (!jdk) GTEST_SKIP() << "no JDK under /usr/lib/jvm";
  fs::path archive = dir_ / "src" / "jdk.tar.gz";
  testing_support::packJdk(*jdk, archive);
  const std::string os = JvmChannel::defaultOs();
  const std::string cpu = JvmChannel::defaultArchitecture();
  // Another platform's module at the same version must not be the one read.
  testing_support::publishJvmIndex(dir_ / "repo", os == "windows" ? "darwin" : "windows", cpu, kIndexVersion,
                                   R"({"local": {"1.0.0": "zip+file:///nowhere.zip"}})");
  testing_support::publishJvmIndex(
      dir_ / "repo", os, cpu, kIndexVersion,
      R"({"local": {"0.9": "zip+file:///old.zip", "1.0.0": "tgz+)" + fileUrl(archive) + R"("}})");
  testing_support::HttpTestServer server(testing_support::mavenTreeHandler(dir_ / "repo"));

  struct Case {
    std::string name;
    std::string repositoryRoot;
  };
  const Case cases[] = {{"file: repository", fileUrl(dir_ / "repo")}, {"HTTP repository", server.url("")}};
  for (const Case& c : cases) {
    testing_support::TempDir caches;
    auto logger = std::make_shared<RecordingLogger>();
    JavaHome homes = homesFrom(caches.path(), c.repositoryRoot, logger);
    fs::path home = homes.get("local:1").unsafeRun(context_);
    EXPECT_THAT(logger->events, Contains("picked " + JvmChannel::centralModule()->repr() + ":" + kIndexVersion))
        << c.name;
    EXPECT_THAT(home.string(), StartsWith((caches / "arc").string())) << c.name;
    EXPECT_EQ(home.filename(), jdk->filename()) << c.name;
    std::string version = run(home / "bin" / "java", "-version");
    EXPECT_THAT(version, StartsWith("0:")) << c.name;
    EXPECT_THAT(version, HasSubstr("version")) << c.name;
    // Found again, installed, on the next resolution.
    EXPECT_EQ(homes.withUpdate(false).getWithIsSystemIfInstalled("local:1").unsafeRun(context_),
              std::optional(JavaHome::Found{false, home}))
        << c.name;
  }
  std::vector<std::string> targets;
  for (const auto& request : server.requests()) targets.push_back(request.target);
  const std::string module = "index-" + os + "-" + cpu;
  EXPECT_THAT(targets, Contains("/io/github/dirizada/jvm/" + module + "/" + kIndexVersion + "/" + module + "-" +
                                kIndexVersion + ".jar"));
}

TEST_F(JvmEndToEndTest, AVersionOfTheIndexThatIsNotPublishedFailsTheResolution) {
  testing_support::publishJvmIndex(dir_ / "repo", JvmChannel::defaultOs(), JvmChannel::defaultArchitecture(), "0.1",
                                   R"({"local": {"1.0.0": "tgz+file:///nowhere.tgz"}})");
  try {
    homesFrom(dir_ / "caches", fileUrl(dir_ / "repo")).get("local:1").unsafeRun(context_);
    FAIL() << "resolved";
  } catch (const error::ResolutionError::CantDownloadModule&) {
    EXPECT_THAT(platform::describe(std::current_exception()), HasSubstr(kIndexVersion));
  }
}

}  // namespace
}  // namespace dirizada::jvm
