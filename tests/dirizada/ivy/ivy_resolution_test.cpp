// A whole resolution through the driver over an Ivy layout in a temporary
// directory, read through the download cache from `file:` URLs and from a
// loopback HTTP server: descriptors, version listings for a
// "latest.integration" choice and an interval, and the chosen artifacts.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "dirizada/cache/file_cache.h"
#include "dirizada/core/resolution_process.h"
#include "dirizada/ivy/ivy_repository.h"
#include "platform/record_text.h"
#include "support/http_test_server.h"
#include "support/temp_dir.h"

namespace dirizada::ivy {
namespace {

// A descriptor with the configurations compile and default (extending
// compile), a jar and a sources jar, and dependencies mapped from compile.
std::string descriptor(const std::string& module, const std::string& revision,
                       const std::vector<std::pair<std::string, std::string>>& dependencies = {}) {
  std::string xml = R"(<ivy-module version="2.0"><info organisation="org.example" module=")" + module +
                    R"(" revision=")" + revision + R"("/>
    <configurations><conf name="compile"/><conf name="default" extends="compile"/><conf name="sources"/></configurations>
    <publications>
      <artifact name=")" +
                    module + R"(" conf="compile"/>
      <artifact name=")" +
                    module + R"(" type="src" ext="jar" classifier="sources" conf="sources"/>
    </publications><dependencies>)";
  for (const auto& [name, rev] : dependencies) {
    xml += R"(<dependency org="org.example" name=")" + name + R"(" rev=")" + rev + R"(" conf="compile->default"/>)";
  }
  return xml + "</dependencies></ivy-module>";
}

class IvyResolutionTest : public ::testing::Test {
 protected:
  void publish(const std::string& module, const std::string& revision,
               const std::vector<std::pair<std::string, std::string>>& dependencies = {}) const {
    const std::string directory = "org.example/" + module + "/" + revision + "/";
    root_.write(directory + "ivys/ivy.xml", descriptor(module, revision, dependencies));
    root_.write(directory + "jars/" + module + ".jar", "jar");
    root_.write(directory + "srcs/" + module + "-sources.jar", "sources");
  }

  // app 1.0 depends on the latest integration version of lib and on util in
  // [1.0,2.0); lib 2.0-SNAPSHOT, the latest, wants util 1.5.
  void publishGraph() const {
    publish("app", "1.0", {{"lib", "latest.integration"}, {"util", "[1.0,2.0)"}});
    publish("lib", "1.0", {{"util", "1.0"}});
    publish("lib", "1.1", {{"util", "1.0"}});
    publish("lib", "2.0-SNAPSHOT", {{"util", "1.5"}});
    publish("util", "1.0");
    publish("util", "1.5");
    publish("util", "2.0");
  }

  // The resolution of app 1.0 from the default layout under `base`, each
  // fetch function after the first a further pass.
  static core::Resolution resolveApp(const std::string& base, std::vector<core::Repository::CacheFetch> fetches) {
    const auto repository = IvyRepository::parse(base + "[defaultPattern]", {}).right();
    const auto root = core::Dependency::apply(
        {.module = core::Module::apply(core::Organization("org.example"), core::ModuleName("app")),
         .versionConstraint = version::VersionConstraint::apply("1.0"),
         .variantSelector = core::VariantSelector::ConfigurationBased{core::Configuration::defaultConfiguration}});
    const core::Resolution start = core::Resolution::apply().withRootDependencies({root});
    return core::ResolutionProcess::apply(start)
        .run0(core::ResolutionProcess::fetch0({repository}, fetches.front(), {fetches.begin() + 1, fetches.end()}), -1)
        .unsafeRun(platform::ExecutionContext::global());
  }

  static void expectResolvedGraph(const core::Resolution& resolution, const std::string& base) {
    ASSERT_TRUE(resolution.isDone());
    ASSERT_TRUE(resolution.errors0().empty()) << platform::textOf(resolution.errors0());
    std::vector<std::string> retained;
    for (const auto& [module, version] : resolution.retainedVersions()) {
      retained.push_back(module->name().value() + ":" + version.repr());
    }
    std::sort(retained.begin(), retained.end());
    EXPECT_EQ(retained, (std::vector<std::string>{"app:1.0", "lib:2.0-SNAPSHOT", "util:1.5"}));

    std::vector<std::string> artifacts;
    for (const auto& [dependency, publication, artifact] :
         resolution.dependencyArtifacts0(std::nullopt, std::nullopt, true)) {
      artifacts.push_back(artifact.url + (artifact.changing ? " changing" : ""));
    }
    const std::string org = base + "org.example/";
    EXPECT_EQ(artifacts, (std::vector<std::string>{
                             org + "app/1.0/jars/app.jar",
                             org + "lib/2.0-SNAPSHOT/jars/lib.jar changing",
                             org + "util/1.5/jars/util.jar",
                         }));

    const auto sources = resolution.dependencyArtifacts0(std::vector{core::Classifier::sources}, std::nullopt, true);
    ASSERT_EQ(sources.size(), 3u);
    EXPECT_EQ(std::get<2>(sources[2]).url, org + "util/1.5/srcs/util-sources.jar");
  }

  testing_support::TempDir root_;
};

// The cache's fetch functions, one per cache policy, each URL asked for recorded.
class RecordedFetch {
 public:
  explicit RecordedFetch(const std::filesystem::path& cacheDirectory)
      : inner_(cache::FileCache::apply(cacheDirectory).fetchs()) {}

  std::vector<core::Repository::CacheFetch> functions() const {
    std::vector<core::Repository::CacheFetch> recorded;
    for (const auto& fetch : inner_) {
      recorded.push_back([this, fetch](const util::Artifact& artifact) {
        {
          std::lock_guard lock(mutex_);
          urls_.push_back(artifact.url);
        }
        return fetch(artifact);
      });
    }
    return recorded;
  }
  bool asked(const std::string& url) const {
    std::lock_guard lock(mutex_);
    return std::find(urls_.begin(), urls_.end(), url) != urls_.end();
  }

 private:
  std::vector<core::Repository::CacheFetch> inner_;
  mutable std::mutex mutex_;
  mutable std::vector<std::string> urls_;
};

// The layout as a web server shows it: files, and for a directory a page
// linking its entries, its parent among them.
testing_support::HttpReply served(const std::filesystem::path& root, const testing_support::HttpRequest& request) {
  const std::filesystem::path path = root / request.target.substr(1);
  if (std::filesystem::is_directory(path)) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
      names.push_back(entry.path().filename().string() + (entry.is_directory() ? "/" : ""));
    }
    std::sort(names.begin(), names.end());
    std::string page = R"(<html><body><a href="../">Parent Directory</a>)";
    for (const auto& name : names) page += "<a href=\"" + name + "\">" + name + "</a>\n";
    return testing_support::HttpReply::ok(page + "</body></html>").header("Content-Type", "text/html");
  }
  if (std::filesystem::is_regular_file(path)) return testing_support::HttpReply::ok(testing_support::readWhole(path));
  return testing_support::HttpReply::withStatus(404);
}

TEST_F(IvyResolutionTest, ResolvesAGraphWithListedVersionsOverFileUrls) {
  publishGraph();
  const std::string base = "file:" + root_.path().string() + "/";
  testing_support::TempDir cacheDirectory;
  const RecordedFetch fetch(cacheDirectory.path());
  expectResolvedGraph(resolveApp(base, fetch.functions()), base);

  // The versions of lib and util came from their directory listings.
  for (const std::string module : {"lib", "util"}) {
    EXPECT_TRUE(fetch.asked(base + "org.example/" + module + "/.links")) << module;
  }
}

TEST_F(IvyResolutionTest, ResolvesAGraphWithListedVersionsOverHttp) {
  publishGraph();
  const testing_support::HttpTestServer server(
      [root = root_.path()](const testing_support::HttpRequest& request) { return served(root, request); });
  const std::string base = server.url("/");
  testing_support::TempDir cacheDirectory;
  const RecordedFetch fetch(cacheDirectory.path());
  expectResolvedGraph(resolveApp(base, fetch.functions()), base);

  std::vector<std::string> pages;
  for (const auto& request : server.requests()) {
    if (request.target.ends_with("/")) pages.push_back(request.target);
  }
  std::sort(pages.begin(), pages.end());
  EXPECT_EQ(pages, (std::vector<std::string>{"/org.example/lib/", "/org.example/util/"}));
}

// An override's version replaces the versions of dependencies reached
// through the one carrying it, and a version holding "/" is refused there with
// an exception: such an override is dropped when the descriptor is read.
TEST_F(IvyResolutionTest, AnOverrideWithAnUnsafeVersionIsDropped) {
  root_.write("org.example/app/1.0/ivys/ivy.xml", R"(<ivy-module>
    <info organisation="org.example" module="app" revision="1.0"/>
    <dependencies><dependency org="org.example" name="lib" rev="1.0" conf="default->default"/>
      <override org="org.example" module="util" rev="../x"/></dependencies></ivy-module>)");
  root_.write("org.example/lib/1.0/ivys/ivy.xml", R"(<ivy-module>
    <info organisation="org.example" module="lib" revision="1.0"/>
    <dependencies><dependency org="org.example" name="util" rev="1.0" conf="default->default"/></dependencies>
    </ivy-module>)");
  root_.write("org.example/util/1.0/ivys/ivy.xml",
              R"(<ivy-module><info organisation="org.example" module="util" revision="1.0"/></ivy-module>)");
  testing_support::TempDir cacheDirectory;
  const auto resolution =
      resolveApp("file:" + root_.path().string() + "/", RecordedFetch(cacheDirectory.path()).functions());
  ASSERT_TRUE(resolution.isDone());
  EXPECT_TRUE(resolution.errors0().empty()) << platform::textOf(resolution.errors0());
  EXPECT_EQ(resolution.retainedVersions().size(), 3u);
}

}  // namespace
}  // namespace dirizada::ivy
