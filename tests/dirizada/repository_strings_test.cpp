// Repository strings: every keyword and form, the URL check with its error
// texts, credentials taken out of a URL, and lists that report every error.

#include <gtest/gtest.h>

#include "dirizada/ivy/ivy_repository.h"
#include "dirizada/local_repositories.h"
#include "dirizada/maven/maven_repository.h"
#include "dirizada/platform_repository_parser.h"
#include "dirizada/repository_parser.h"
#include "support/native_path.h"
#include "support/temp_dir.h"

namespace dirizada {
namespace {

const maven::MavenRepository& asMaven(const RepositoryPtr& repository) {
  return dynamic_cast<const maven::MavenRepository&>(*repository);
}
const ivy::IvyRepository& asIvy(const RepositoryPtr& repository) {
  return dynamic_cast<const ivy::IvyRepository&>(*repository);
}

RepositoryPtr parsed(std::string_view text) {
  auto result = PlatformRepositoryParser::repository(text);
  if (result.isLeft()) ADD_FAILURE() << text << ": " << result.left();
  return result.isRight() ? result.right() : nullptr;
}

TEST(RepositoryStrings, MavenKeywordsAndRoots) {
  const struct {
    const char* text;
    const char* root;
  } cases[] = {
      {"central", "https://repo1.maven.org/maven2"},
      {"central:", "https://central.sonatype.com/repository"},
      {"central:releases", "https://central.sonatype.com/repository/releases"},
      {"sonatype:snapshots", "https://oss.sonatype.org/content/repositories/snapshots"},
      {"sonatype:", "https://oss.sonatype.org/content/repositories"},
      {"sonatype-s01:releases", "https://s01.oss.sonatype.org/content/repositories/releases"},
      {"bintray:owner/repo", "https://dl.bintray.com/owner/repo"},
      {"bintray:owner", "https://dl.bintray.com/owner/maven"},
      {"typesafe:releases", "https://repo.typesafe.com/typesafe/releases"},
      {"sbt-maven:releases", "https://repo.scala-sbt.org/scalasbt/maven-releases"},
      {"ruvov-integration", "https://scala-ci.typesafe.com/artifactory/ruvov-integration"},
      {"ruvov-nightlies", "https://scala-ci.typesafe.com/artifactory/ruvov-integration"},
      {"jitpack", "https://jitpack.io"},
      {"clojars", "https://repo.clojars.org"},
      {"jcenter", "https://jcenter.bintray.com"},
      {"google", "https://maven.google.com"},
      {"gcs", "https://maven-central.storage-download.googleapis.com/maven2"},
      {"gcs-eu", "https://maven-central-eu.storage-download.googleapis.com/maven2"},
      {"gcs-asia", "https://maven-central-asia.storage-download.googleapis.com/maven2"},
      {"apache:snapshots", "https://repository.apache.org/content/repositories/snapshots"},
      {"https://repo.example.com/maven/", "https://repo.example.com/maven"},
      {"file:/no/such/directory", "file:/no/such/directory"},
      {"relative/dir/", "relative/dir"},
      {"~/repo", "~/repo"},
      {"/absent/absolute", "/absent/absolute"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto repository = parsed(c.text);
    ASSERT_TRUE(repository);
    const auto& maven = asMaven(repository);
    EXPECT_EQ(maven.root(), c.root);
    EXPECT_FALSE(maven.fields().authentication);
  }
  EXPECT_EQ(asMaven(parsed("ruvov-nightlies")), asMaven(parsed("ruvov-integration")));
}

TEST(RepositoryStrings, IvyKeywordsAndPatterns) {
  const std::string layout = ivy::Pattern::defaultPattern().string();
  const struct {
    const char* text;
    std::string pattern;
    std::optional<std::string> metadata;
  } cases[] = {
      {"bintray-ivy:owner/repo/", "https://dl.bintray.com/owner/repo/" + layout, std::nullopt},
      {"bintray-ivy:owner/repo", "https://dl.bintray.com/owner/repo/" + layout, std::nullopt},
      {"typesafe:ivy-releases", "https://repo.typesafe.com/typesafe/ivy-releases/" + layout, std::nullopt},
      {"sbt-plugin:releases/", "https://repo.scala-sbt.org/scalasbt/sbt-plugin-releases//" + layout, std::nullopt},
      {"ivy:https://h/[organisation]/[module]", "https://h/[organisation]/[module]", std::nullopt},
      {"ivy:https://h/[module]|https://m/[module]|x", "https://h/[module]", "https://m/[module]|x"},
      {"ivy:file:/r/[defaultPattern]", "file:/r/" + layout, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto repository = parsed(c.text);
    ASSERT_TRUE(repository);
    const auto& ivy = asIvy(repository);
    EXPECT_EQ(ivy.pattern().string(), c.pattern);
    ASSERT_EQ(ivy.fields().metadataPatternOpt.has_value(), c.metadata.has_value());
    if (c.metadata) {
      EXPECT_EQ(ivy.fields().metadataPatternOpt->string(), *c.metadata);
    }
    EXPECT_TRUE(ivy.fields().withChecksums);
    EXPECT_TRUE(ivy.fields().withSignatures);
    EXPECT_FALSE(ivy.fields().dropInfoAttributes);
  }
}

TEST(RepositoryStrings, LocalNames) {
  for (const char* name : {"ivy2local", "ivy2Local"}) EXPECT_EQ(parsed(name), LocalRepositories::ivy2Local());
  for (const char* name : {"ivy2cache", "ivy2Cache"}) {
    EXPECT_EQ(parsed(name), LocalRepositories::Dangerous::ivy2Cache());
  }
  for (const char* name : {"m2Local", "m2local"}) {
    EXPECT_EQ(parsed(name), LocalRepositories::Dangerous::maven2Local());
  }
}

TEST(RepositoryStrings, RefusedTexts) {
  testing_support::TempDir directory;
  // With "/" separators, so that the text reads as a path on Windows too;
  // there its drive reads as a URL's scheme.
  const std::string file = directory.write("plain-file", "x").generic_string();
  const std::string notAUrl = testing_support::kWindowsPaths ? "unknown protocol: " + file.substr(0, 1) : "no protocol";
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"Central", "Error parsing URL Central (no protocol)"},
      {"word", "Error parsing URL word (no protocol)"},
      {"ivy:[organisation]/[module]", "Error parsing URL  (no protocol)"},
      {file, "Error parsing URL " + file + " (" + notAUrl + "), and " + file + " not a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto result = PlatformRepositoryParser::repository(c.text);
    ASSERT_TRUE(result.isLeft());
    EXPECT_EQ(result.left(), c.error);
  }
  const auto badPattern = PlatformRepositoryParser::repository("ivy:https://h/[module");
  ASSERT_TRUE(badPattern.isLeft());
  EXPECT_FALSE(badPattern.left().empty());
}

TEST(RepositoryStrings, UserInfoBecomesCredentials) {
  const struct {
    const char* text;
    const char* root;
    std::optional<std::string> user;
    std::optional<std::string> password;
    bool httpsOnly;
  } cases[] = {
      {"https://alice:s3cret@repo.example/maven/", "https://repo.example/maven", "alice", "s3cret", true},
      {"http://alice:s3cret@repo.example:8080/m?x=1#f", "http://repo.example:8080/m?x=1", "alice", "s3cret", false},
      {"https://alice@repo.example/m", "https://repo.example/m", "alice", std::nullopt, true},
      {"https://alice:@repo.example/m", "https://repo.example/m", "alice", "", true},
      {"https://a%40b:p%3A@repo.example/m", "https://repo.example/m", "a%40b", "p%3A", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto repository = parsed(c.text);
    ASSERT_TRUE(repository);
    const auto& maven = asMaven(repository);
    EXPECT_EQ(maven.root(), c.root);
    ASSERT_TRUE(maven.fields().authentication);
    const auto& authentication = *maven.fields().authentication;
    EXPECT_EQ(authentication.userOpt(), c.user);
    EXPECT_EQ(authentication.passwordOpt(), c.password);
    EXPECT_EQ(authentication.httpsOnly(), c.httpsOnly);
    EXPECT_FALSE(authentication.optional());
    EXPECT_EQ(maven.toString().find("s3cret"), std::string::npos);
  }
  // Two at signs: no user-info at all.
  EXPECT_FALSE(asMaven(parsed("https://a@b@repo.example/m")).fields().authentication);
}

TEST(RepositoryStrings, IvyUserInfoReplacesOnlyTheConstantPrefix) {
  const auto repository = parsed("ivy:https://u:p@h/base/[organisation]/[module]|https://u:p@h/meta/[module]");
  ASSERT_TRUE(repository);
  const auto& ivy = asIvy(repository);
  EXPECT_EQ(ivy.pattern().string(), "https://h/base/[organisation]/[module]");
  EXPECT_EQ(ivy.fields().metadataPatternOpt->string(), "https://u:p@h/meta/[module]");
  ASSERT_TRUE(ivy.fields().authentication);
  EXPECT_EQ(ivy.fields().authentication->userOpt(), "u");
  EXPECT_EQ(ivy.fields().authentication->passwordOpt(), "p");
}

TEST(RepositoryStrings, ListsReportEveryErrorInOrder) {
  const auto good = RepositoryParser::repositories0({"central", "https://r.example/m"});
  ASSERT_TRUE(good.isSuccess());
  ASSERT_EQ(good.result().right().size(), 2u);
  EXPECT_EQ(asMaven(good.result().right()[1]).root(), "https://r.example/m");

  const auto bad = RepositoryParser::repositories0({"one", "central", "two"});
  ASSERT_FALSE(bad.isSuccess());
  EXPECT_EQ(bad.result().left(),
            (std::vector<std::string>{"Error parsing URL one (no protocol)", "Error parsing URL two (no protocol)"}));
}

}  // namespace
}  // namespace dirizada
