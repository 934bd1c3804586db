// Artifact downloads through a real cache from a loopback HTTP server:
// optional files that are missing or refused, failures reported together,
// one URL never fetched twice at once, and the one-call Fetch from a
// Maven layout on disk.

#include "dirizada/artifacts.h"

#include <gtest/gtest.h>

#include "dirizada/fetch.h"
#include "dirizada/maven/maven_repository.h"
#include "platform/file_uri.h"
#include "support/http_test_server.h"
#include "support/memory_repository.h"
#include "support/temp_dir.h"

namespace dirizada {
namespace {

using testing_support::HttpReply;
using testing_support::HttpRequest;

// Each test picks the server's answer by the start of the path it asks for, and gets a fresh
// server and an empty cache directory. A path with none of the known beginnings is answered with
// 500.
class ArtifactsDownloadTest : public ::testing::Test {
 protected:
  ArtifactsDownloadTest()
      : server_([](const HttpRequest& request) {
          // Has to come before the other checks: a request for /ok.jar.sha1 also starts with /ok
          // and would otherwise get ordinary content as its checksum.
          if (request.target.ends_with(".sha1") || request.target.ends_with(".md5") ||
              request.target.ends_with(".sha256")) {
            return HttpReply::withStatus(404);
          }
          if (request.target.starts_with("/ok")) return HttpReply::ok("content of " + request.target);
          if (request.target.starts_with("/missing")) return HttpReply::withStatus(404);
          if (request.target.starts_with("/forbidden")) return HttpReply::withStatus(403);
          if (request.target.starts_with("/unauthorized")) return HttpReply::withStatus(401);
          return HttpReply::withStatus(500);
        }) {}

  util::Artifact artifact(const std::string& path, bool optional = false) const {
    return util::Artifact::apply(server_.url(path)).withOptional(optional);
  }
  // The cache lives in the same directory for every call within a test. The sole checksum entry is
  // empty, so files are accepted although the server has no checksums to offer. Through attempt, a
  // failure comes back as the left side and is not thrown, which lets the tests examine it.
  util::Either<std::exception_ptr, Artifacts::Fetched> fetch(const std::vector<util::Artifact>& artifacts) const {
    cache::FileCache cache = cache::FileCache::apply(cacheDir_.path());
    cache.checksums = {std::nullopt};
    return Artifacts::fetchArtifacts(artifacts, cache, {}).attempt().unsafeRun(platform::ExecutionContext::global());
  }

  // Members are destroyed in reverse order, so the server is gone before the directory is removed.
  testing_support::TempDir cacheDir_;
  testing_support::HttpTestServer server_;
};

// The result keeps the order of the request and has a pair for each artifact. An optional file
// answered with 404 or 403 keeps its place with an empty path, so callers have to check the second
// part before using it.
TEST_F(ArtifactsDownloadTest, OptionalFilesMissingOrRefusedAreKeptWithoutAFile) {
  const auto fetched = fetch({artifact("/missing.jar", true), artifact("/ok.jar"), artifact("/forbidden.jar", true)});
  ASSERT_TRUE(fetched.isRight()) << platform::describe(fetched.left());
  const auto& files = fetched.right();
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0].first.url, server_.url("/missing.jar"));
  EXPECT_FALSE(files[0].second);
  ASSERT_TRUE(files[1].second);
  EXPECT_TRUE(std::filesystem::is_regular_file(*files[1].second));
  EXPECT_FALSE(files[2].second);
}

// Being optional excuses a 404 or a 403, but not a 401. One failure does not hide the other: both
// are listed in the order of the request, and the file that did download is not among them.
TEST_F(ArtifactsDownloadTest, FailuresAreReportedTogetherAndUnauthorizedFailsEvenOptionalFiles) {
  const auto fetched = fetch({artifact("/unauthorized.jar", true), artifact("/ok.jar"), artifact("/missing.jar")});
  ASSERT_TRUE(fetched.isLeft());
  try {
    std::rethrow_exception(fetched.left());
  } catch (const error::FetchError::DownloadingArtifacts& failure) {
    ASSERT_EQ(failure.errors().size(), 2u);
    EXPECT_EQ(failure.errors()[0].first.url, server_.url("/unauthorized.jar"));
    EXPECT_EQ(failure.errors()[1].first.url, server_.url("/missing.jar"));
    const std::string message = *failure.message();
    EXPECT_TRUE(message.starts_with("Error fetching artifacts:\n")) << message;
  }
}

TEST_F(ArtifactsDownloadTest, OneUrlIsFetchedOnceAtATime) {
  // The two values share a URL but differ in the optional flag, so they are not duplicates and
  // both must be answered.
  const auto plain = artifact("/ok-shared.jar");
  const auto optional = plain.withOptional(true);
  // The second use of a URL moves to a later batch: the first batch holds plain and the other
  // file, the second just the optional copy. Two downloads of one URL therefore can't run side by
  // side.
  const auto batches = Artifacts::groupArtifacts({plain, artifact("/ok-other.jar"), optional});
  ASSERT_EQ(batches.size(), 2u);
  EXPECT_EQ(batches[0].size(), 2u);
  EXPECT_EQ(batches[1], std::vector<util::Artifact>{optional});

  const auto fetched = fetch({plain, artifact("/ok-other.jar"), optional});
  ASSERT_TRUE(fetched.isRight());
  // Batching must not show in the result: the optional copy is back at index 2, where it was
  // requested, and points to the same file as index 0.
  ASSERT_EQ(fetched.right().size(), 3u);
  EXPECT_EQ(fetched.right()[2].first, optional);
  EXPECT_EQ(fetched.right()[0].second, fetched.right()[2].second);
}

// Classifiers alone select just their own types, source and doc. With no classifiers the nine
// default types apply. Asking for the main artifacts as well gives the union, 9 + 2 = 11 types.
TEST(ArtifactsSelectionTest, DefaultTypes) {
  const std::set<core::Classifier> both{core::Classifier::sources, core::Classifier::javadoc};
  EXPECT_EQ(Artifacts::defaultTypes(both, std::nullopt), (std::set<core::Type>{core::Type::source, core::Type::doc}));
  auto all = core::Resolution::defaultTypes();
  EXPECT_EQ(all.size(), 9u);
  EXPECT_EQ(Artifacts::defaultTypes({}, std::nullopt), all);
  all.insert(core::Type::source);
  all.insert(core::Type::doc);
  EXPECT_EQ(Artifacts::defaultTypes(both, true), all);
}

// A Maven layout on disk: app 1.0 depends on lib 1.0, whose POM says its
// packaging is pom (no jar kept), and on util 1.0.
class FetchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    publish("app", "jar",
            R"(<dependency><groupId>org.example</groupId><artifactId>lib</artifactId><version>1.0</version></dependency>
<dependency><groupId>org.example</groupId><artifactId>util</artifactId><version>1.0</version></dependency>)");
    publish("lib", "pom", "");
    publish("util", "jar", "");
  }
  // A jar is written only for jar packaging, so lib has a POM and nothing else to download. The
  // directory follows the Maven layout: org/example/app/1.0/app-1.0.pom for app.
  void publish(const std::string& name, const std::string& packaging, const std::string& dependencies) const {
    const std::string directory = "org/example/" + name + "/1.0/";
    repository_.write(directory + name + "-1.0.pom",
                      "<project><modelVersion>4.0.0</modelVersion><groupId>org.example</groupId><artifactId>" + name +
                          "</artifactId><version>1.0</version><packaging>" + packaging + "</packaging><dependencies>" +
                          dependencies + "</dependencies></project>");
    if (packaging == "jar") repository_.write(directory + name + "-1.0.jar", "jar of " + name);
  }
  // The repository is reached through a file URI, so the whole path from resolution to download
  // runs without a network.
  Fetch request(const std::string& root) const {
    return Fetch::apply(cache::FileCache::apply(cacheDir_.path()))
        .withDependencies({testing_support::dependency(root, "1.0", "org.example")})
        .withRepositories({maven::MavenRepository::apply(platform::fileUriOfPath(repository_.path().string()))});
  }

  testing_support::TempDir repository_;
  testing_support::TempDir cacheDir_;
};

// Three modules are resolved but two files come back: lib takes part in the resolution and
// contributes no jar.
TEST_F(FetchTest, ResolvesThenDownloadsTheJars) {
  const auto result = request("app").ioResult().unsafeRun(platform::ExecutionContext::global());
  std::vector<std::string> names;
  for (const auto& file : result.files()) names.push_back(file.filename().string());
  EXPECT_EQ(names, (std::vector<std::string>{"app-1.0.jar", "util-1.0.jar"}));
  EXPECT_EQ(result.resolution.retainedVersions().size(), 3u);
}

// No POM was published for this name. The error is one of resolution, not of fetching artifacts,
// which shows that the run ended before the download step.
TEST_F(FetchTest, AFailedResolutionDownloadsNothing) {
  const auto outcome = request("absent").ioResult().attempt().unsafeRun(platform::ExecutionContext::global());
  ASSERT_TRUE(outcome.isLeft());
  EXPECT_THROW(std::rethrow_exception(outcome.left()), error::ResolutionError::CantDownloadModule);
}

}  // namespace
}  // namespace dirizada
