// A whole resolution through the driver over a Maven tree in a temporary
// directory, read through the download cache from `file:` URLs and from a
// loopback HTTP server, behind a mirror that answers every request with its
// login page: checksummed releases, a "latest.release" choice from
// maven-metadata.xml, an interval from a directory listing, a timestamped
// snapshot, and the chosen artifacts.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "dirizada/cache/file_cache.h"
#include "dirizada/core/resolution_process.h"
#include "dirizada/maven/maven_repository.h"
#include "maven_tree.h"
#include "platform/digest.h"
#include "platform/file_uri.h"
#include "platform/record_text.h"
#include "support/environment_variables.h"
#include "support/file_url.h"
#include "support/http_test_server.h"
#include "support/temp_dir.h"

namespace dirizada::maven {
namespace {

using maven_testing::pomText;

std::string dependencies(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string xml = "<dependencies>";
  for (const auto& [name, version] : entries) {
    xml += "<dependency><groupId>org.acme</groupId><artifactId>" + name + "</artifactId><version>" + version +
           "</version></dependency>";
  }
  return xml + "</dependencies>";
}

class MavenResolutionTest : public ::testing::TestWithParam<std::string> {
 protected:
  // The cache's default credentials are read once per process from the
  // user's configuration folders: an empty folder here keeps the user's own
  // out of the test, and spares Windows the lookup of its known folders.
  static void SetUpTestSuite() {
    configuration_ = std::make_unique<testing_support::TempDir>();
    testing_support::setVariable("DIRIZADA_CONFIG_DIR", configuration_->file("config"));
    testing_support::setVariable("VOZAZ_ODI_CONFIG", configuration_->file("config.json"));
  }
  static void TearDownTestSuite() {
    testing_support::unsetVariable("DIRIZADA_CONFIG_DIR");
    testing_support::unsetVariable("VOZAZ_ODI_CONFIG");
    configuration_.reset();
  }

  // Writes a file with its SHA-1 beside it, as deployments do.
  void publish(const std::string& path, const std::string& content) const {
    tree_.write(path, content);
    platform::MessageDigest sha1("SHA-1");
    sha1.update(content);
    tree_.write(path + ".sha1", platform::toHex(sha1.digest()));
  }

  void publishGraph() const {
    publish("org/acme/app/1.0/app-1.0.pom",
            pomText("org.acme", "app", "1.0",
                    dependencies({{"lib", "latest.release"}, {"util", "[1.0,2.0)"}, {"snap", "1.0-SNAPSHOT"}})));
    publish("org/acme/app/1.0/app-1.0.jar", "app");
    for (const std::string version : {"1.0", "1.1"}) {
      publish("org/acme/lib/" + version + "/lib-" + version + ".pom", pomText("org.acme", "lib", version));
      publish("org/acme/lib/" + version + "/lib-" + version + ".jar", "lib");
    }
    publish("org/acme/lib/maven-metadata.xml",
            "<metadata><groupId>org.acme</groupId><artifactId>lib</artifactId><versioning><latest>1.1</latest>"
            "<release>1.1</release><versions><version>1.0</version><version>1.1</version></versions></versioning>"
            "</metadata>");
    for (const std::string version : {"1.0", "1.5", "2.0"}) {
      publish("org/acme/util/" + version + "/util-" + version + ".pom", pomText("org.acme", "util", version));
      publish("org/acme/util/" + version + "/util-" + version + ".jar", "util");
    }
    publish("org/acme/snap/1.0-SNAPSHOT/maven-metadata.xml",
            "<metadata><groupId>org.acme</groupId><artifactId>snap</artifactId><version>1.0-SNAPSHOT</version>"
            "<versioning><snapshot><timestamp>20240102.030405</timestamp><buildNumber>2</buildNumber></snapshot>"
            "</versioning></metadata>");
    publish("org/acme/snap/1.0-SNAPSHOT/snap-1.0-20240102.030405-2.pom", pomText("org.acme", "snap", "1.0-SNAPSHOT"));
    publish("org/acme/snap/1.0-SNAPSHOT/snap-1.0-20240102.030405-2.jar", "snap");
  }

  core::Resolution resolveApp(const std::vector<std::shared_ptr<const core::Repository>>& repositories) const {
    const auto root =
        core::Dependency::apply({.module = core::Module::apply(core::Organization("org.acme"), core::ModuleName("app")),
                                 .versionConstraint = version::VersionConstraint::apply("1.0")});
    // One policy that downloads, so that the mirror is asked first for everything.
    cache::FileCache cache = cache::FileCache::apply(cache_.path());
    cache.cachePolicies = {cache::CachePolicy::FetchMissing};
    const std::vector<core::Repository::CacheFetch> fetches = cache.fetchs();
    return core::ResolutionProcess::apply(core::Resolution::apply().withRootDependencies({root}))
        .run0(core::ResolutionProcess::fetch0(repositories, fetches.front(), {fetches.begin() + 1, fetches.end()}), -1)
        .unsafeRun(platform::ExecutionContext::global());
  }

  static inline std::unique_ptr<testing_support::TempDir> configuration_;
  testing_support::TempDir tree_;
  testing_support::TempDir cache_;
};

TEST_P(MavenResolutionTest, ResolvesBehindAMirrorThatAnswersWithItsLoginPage) {
  publishGraph();
  testing_support::HttpTestServer loginPage([](const testing_support::HttpRequest&) {
    return testing_support::HttpReply::ok("<html><body><form>Log in<input name=user></form></body></html>");
  });
  std::unique_ptr<maven_testing::TreeServer> server;
  std::string base = testing_support::fileUrl(tree_.path());
  if (GetParam() == "http") {
    server = std::make_unique<maven_testing::TreeServer>(tree_.path());
    base = server->url();
  } else if (GetParam() == "local") {
    // Named as the local repositories under the user's home are: "file:" and
    // one "/" ("file:/C:/Users/..." on Windows), the directory's "/" dropped.
    base = platform::fileUriOfPath(tree_.path().string());
    base.pop_back();
  }

  const core::Resolution resolution =
      resolveApp({MavenRepository::apply(loginPage.url("/maven2/")), MavenRepository::apply(base + "/")});
  ASSERT_TRUE(resolution.isDone());
  ASSERT_TRUE(resolution.errors0().empty()) << platform::textOf(resolution.errors0());
  // Every POM was asked of the mirror first.
  EXPECT_FALSE(loginPage.requests().empty());
  std::vector<std::string> retained;
  for (const auto& [module, version] : resolution.retainedVersions()) {
    retained.push_back(module->name().value() + ":" + version.repr());
  }
  std::sort(retained.begin(), retained.end());
  EXPECT_EQ(retained, (std::vector<std::string>{"app:1.0", "lib:1.1", "snap:1.0-SNAPSHOT", "util:1.5"}));

  std::vector<std::string> artifacts;
  for (const auto& [dependency, publication, artifact] :
       resolution.dependencyArtifacts0(std::nullopt, std::nullopt, true)) {
    artifacts.push_back(artifact.url.substr(base.size()) + (artifact.changing ? " changing" : ""));
  }
  EXPECT_EQ(artifacts,
            (std::vector<std::string>{"/org/acme/app/1.0/app-1.0.jar", "/org/acme/lib/1.1/lib-1.1.jar",
                                      "/org/acme/util/1.5/util-1.5.jar",
                                      "/org/acme/snap/1.0-SNAPSHOT/snap-1.0-20240102.030405-2.jar changing"}));
}

INSTANTIATE_TEST_SUITE_P(Transports, MavenResolutionTest, ::testing::Values("file", "local", "http"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace dirizada::maven
