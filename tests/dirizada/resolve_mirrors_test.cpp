// Mirrors of a resolution request: given directly, in mirror files or in
// configuration files, they send the requests meant for a repository to
// another server. Their sources are read on every run; the default mirrors,
// which `apply` puts in every request, once per process.

#include <gtest/gtest.h>

#include "dirizada/fetch.h"
#include "dirizada/maven/maven_repository.h"
#include "dirizada/platform_resolve.h"
#include "dirizada/resolve.h"
#include "support/environment_variables.h"
#include "support/maven_layout.h"
#include "support/maven_tree_server.h"
#include "support/memory_repository.h"
#include "support/temp_dir.h"

namespace dirizada {
namespace {

using testing_support::HttpTestServer;

// The same repository behind two loopback servers: the one the request
// names, and the mirror that should get its requests.
class ResolveMirrorsTest : public ::testing::Test {
 protected:
  ResolveMirrorsTest() {
    directory_.write("lib.jar", "jar");
    testing_support::publishMavenModule(repository(), "org", "lib", "1.0", directory_ / "lib.jar");
    testing_support::publishMavenModule(
        repository(), "org", "app", "1.0", directory_ / "lib.jar",
        "<dependency><groupId>org</groupId><artifactId>lib</artifactId><version>1.0</version></dependency>");
  }
  std::filesystem::path repository() const { return directory_ / "repository"; }

  // A request for org:app:1.0 from the origin, with a cache of its own and
  // the process's default mirrors.
  Resolve withDefaults() {
    return Resolve::apply(cache::FileCache::apply(directory_ / ("cache" + std::to_string(++caches_))))
        .withDependencies({testing_support::dependency("app", "1.0")})
        .withRepositories({maven::MavenRepository::apply(origin_.url(""))});
  }
  // The same with only these mirrors.
  Resolve request(std::vector<params::Mirror::MirrorPtr> mirrors = {}) {
    Resolve::Fields fields = withDefaults().fields();
    fields.mirrors = std::move(mirrors);
    return Resolve(std::move(fields));
  }
  static params::Mirror::MirrorPtr mirrorOf(const std::string& text) { return params::Mirror::parse(text).right(); }
  std::string toMirror() const { return "maven:" + mirror_.url("") + "=" + origin_.url(""); }
  std::string mirrorFile(const std::string& to) const {
    return "m.to=" + to + "\nm.from=" + origin_.url("") + "\nm.type=maven\n";
  }
  std::string confFile(const std::string& to) const {
    return R"({"repositories": {"mirrors": ["maven:)" + to + "=" + origin_.url("") + R"("]}})";
  }
  static std::string rootOf(const Resolve& resolve) {
    const auto repositories = resolve.finalRepositories().unsafeRun(platform::ExecutionContext::global());
    EXPECT_EQ(repositories.size(), 1u);
    return dynamic_cast<const maven::MavenRepository&>(*repositories.at(0)).root();
  }

  testing_support::TempDir directory_;
  HttpTestServer origin_{testing_support::mavenTreeHandler(repository())};
  HttpTestServer mirror_{testing_support::mavenTreeHandler(repository())};
  int caches_ = 0;
};

TEST_F(ResolveMirrorsTest, EachSourceSendsTheRequestsToTheMirror) {
  directory_.write("mirror.properties", mirrorFile(mirror_.url("")));
  directory_.write("config.json", confFile(mirror_.url("")));
  const struct {
    const char* source;
    std::function<void(Resolve::Fields&)> set;
  } cases[] = {
      {"mirrors", [&](Resolve::Fields& fields) { fields.mirrors = {mirrorOf(toMirror())}; }},
      {"mirror file",
       [&](Resolve::Fields& fields) {
         fields.mirrorConfFiles = {{directory_.file("mirror.properties"), false}};
       }},
      {"configuration file", [&](Resolve::Fields& fields) { fields.confFiles = {directory_ / "config.json"}; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const std::size_t before = mirror_.requests().size();
    Resolve::Fields fields = request().fields();
    c.set(fields);
    const auto resolved = ResolveTaskOps(Resolve(fields)).either(platform::ExecutionContext::global());
    ASSERT_TRUE(resolved.isRight()) << resolved.left()->toString();
    EXPECT_EQ(resolved.right().retainedVersions().size(), 2u);
    EXPECT_GT(mirror_.requests().size(), before);
    EXPECT_TRUE(origin_.requests().empty());
  }
}

// The artifacts of a mirrored resolution come from the mirror as well.
TEST_F(ResolveMirrorsTest, FetchDownloadsTheArtifactsFromTheMirror) {
  const Resolve resolve = request({mirrorOf(toMirror())});
  const auto result = Fetch::apply(resolve.fields().cache)
                          .withResolve(resolve)
                          .ioResult()
                          .unsafeRun(platform::ExecutionContext::global());
  const auto artifacts = result.artifacts();
  ASSERT_EQ(artifacts.size(), 2u);
  for (const auto& [artifact, file] : artifacts) {
    EXPECT_TRUE(artifact.url.starts_with(mirror_.url(""))) << artifact.url;
    EXPECT_EQ(testing_support::readWhole(file), "jar");
  }
  EXPECT_TRUE(origin_.requests().empty());
}

// Direct mirrors come first, then mirror files, then configuration files;
// the first that matches a repository wins.
TEST_F(ResolveMirrorsTest, TheFirstMatchingSourceWins) {
  directory_.write("mirror.properties", mirrorFile("https://from-file.invalid"));
  directory_.write("config.json", confFile("https://from-config.invalid"));
  Resolve::Fields fields = request({mirrorOf("maven:https://direct.invalid=" + origin_.url(""))}).fields();
  fields.mirrorConfFiles = {{directory_.file("mirror.properties"), false}};
  fields.confFiles = {directory_ / "config.json"};
  EXPECT_EQ(rootOf(Resolve(fields)), "https://direct.invalid");
  fields.mirrors.clear();
  EXPECT_EQ(rootOf(Resolve(fields)), "https://from-file.invalid");
  fields.mirrorConfFiles.clear();
  EXPECT_EQ(rootOf(Resolve(fields)), "https://from-config.invalid");
  fields.confFiles.clear();
  EXPECT_EQ(rootOf(Resolve(fields)), origin_.url(""));
}

TEST_F(ResolveMirrorsTest, EveryRunReadsTheFilesAnew) {
  Resolve::Fields fields = request().fields();
  fields.mirrorConfFiles = {{directory_.file("mirror.properties"), true}};
  const auto task = Resolve(fields).finalRepositories();
  const auto rootAfterRun = [&task] {
    return dynamic_cast<const maven::MavenRepository&>(*task.unsafeRun(platform::ExecutionContext::global()).at(0))
        .root();
  };
  EXPECT_EQ(rootAfterRun(), origin_.url(""));
  directory_.write("mirror.properties", mirrorFile("https://first.invalid"));
  EXPECT_EQ(rootAfterRun(), "https://first.invalid");
  directory_.write("mirror.properties", mirrorFile("https://second.invalid"));
  EXPECT_EQ(rootAfterRun(), "https://second.invalid");
}

// A source that cannot be read ends the run before anything is fetched,
// with a failure that is no resolution error.
TEST_F(ResolveMirrorsTest, AnUnreadableSourceFailsTheRunBeforeAnyRequest) {
  directory_.write("bad.json", R"({"repositories": {"mirrors": ["no-equals-sign"]}})");
  directory_.write("bad.properties", "m.to=https://m.invalid\n");
  const struct {
    const char* source;
    std::function<void(Resolve::Fields&)> set;
    std::string message;
  } cases[] = {
      {"missing mirror file",
       [&](Resolve::Fields& fields) {
         fields.mirrorConfFiles = {{directory_.file("absent.properties"), false}};
       },
       "Mirror file " + directory_.file("absent.properties") + " not found"},
      {"malformed mirror file",
       [&](Resolve::Fields& fields) {
         fields.mirrorConfFiles = {{directory_.file("bad.properties"), true}};
       },
       "Parsing " + directory_.file("bad.properties")},
      {"malformed configuration entry", [&](Resolve::Fields& fields) { fields.confFiles = {directory_ / "bad.json"}; },
       "Malformed mirror: Invalid mirror definition 'no-equals-sign', expected 'dest=source1;source2;...'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    Resolve::Fields fields = request().fields();
    c.set(fields);
    try {
      ResolveTaskOps(Resolve(fields)).either(platform::ExecutionContext::global());
      ADD_FAILURE() << "no failure";
    } catch (const platform::Failure& failure) {
      EXPECT_EQ(failure.message(), c.message);
    }
  }
  EXPECT_TRUE(origin_.requests().empty());

  // An optional file that is not there contributes nothing.
  Resolve::Fields fields = request().fields();
  fields.mirrorConfFiles = {{directory_.file("absent.properties"), true}};
  EXPECT_TRUE(ResolveTaskOps(Resolve(fields)).either(platform::ExecutionContext::global()).isRight());
  EXPECT_FALSE(origin_.requests().empty());
}

// The process's mirror files are read at the first request and kept: a
// later change to them reaches no request of this process.
TEST_F(ResolveMirrorsTest, DefaultMirrorsAreReadOncePerProcess) {
  directory_.write("default-mirror.properties", mirrorFile(mirror_.url("")));
  testing_support::setVariable("DIRIZADA_MIRRORS", directory_.file("default-mirror.properties"));
  testing_support::setVariable("DIRIZADA_EXTRA_MIRRORS", "");
  testing_support::setVariable("VOZAZ_ODI_CONFIG", directory_.file("no-config.json"));
  const Resolve first = withDefaults();
  directory_.write("default-mirror.properties", mirrorFile("https://changed.invalid"));
  testing_support::unsetVariable("DIRIZADA_MIRRORS");
  testing_support::unsetVariable("DIRIZADA_EXTRA_MIRRORS");
  testing_support::unsetVariable("VOZAZ_ODI_CONFIG");

  ASSERT_EQ(first.fields().mirrors.size(), 1u);
  EXPECT_EQ(first.fields().mirrors, PlatformResolve::defaultMirrors());
  const Resolve later = withDefaults();
  EXPECT_EQ(later.fields().mirrors, first.fields().mirrors);
  const auto resolved = ResolveTaskOps(later).either(platform::ExecutionContext::global());
  ASSERT_TRUE(resolved.isRight()) << resolved.left()->toString();
  EXPECT_FALSE(mirror_.requests().empty());
  EXPECT_TRUE(origin_.requests().empty());
}

}  // namespace
}  // namespace dirizada
