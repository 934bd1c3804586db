/*
 * Runs complete lookups through MavenRepository against a small repository tree, once over file
 * URLs and once over an HTTP server. The fixture writes the tree to a temporary directory, chooses
 * the transport from the test parameter and passes requests through a recording fetch. Tests can
 * therefore check the answer and also which URLs were asked for and in what order. They go through
 * release poms, snapshots, version listings, Gradle module files and the error reported when each
 * route fails.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dirizada/core/variant_matcher.h"
#include "dirizada/maven/maven_repository.h"
#include "maven_tree.h"
#include "support/file_url.h"
#include "support/temp_dir.h"

namespace dirizada::maven {
namespace {

using maven_testing::pomText;
using version::Version;

const platform::ExecutionContext& context() { return platform::ExecutionContext::global(); }

std::shared_ptr<const core::Module> module(const std::string& name) {
  return core::Module::apply(core::Organization("org.acme"), core::ModuleName(name));
}

// The body follows the groupId inside the root element, so each caller supplies the artifactId and
// whatever versioning its case needs.
std::string metadata(const std::string& body) {
  return "<?xml version=\"1.0\"?>\n<metadata><groupId>org.acme</groupId>" + body + "</metadata>\n";
}

// One tree holding every case; "$" in a text stands for the root URL.
void writeTree(const testing_support::TempDir& tree) {
  const std::string release = pomText("org.acme", "core", "1.0",
                                      "<dependencies><dependency><groupId>org.acme</groupId>"
                                      "<artifactId>util</artifactId><version>2.0</version>"
                                      "<optional>true</optional></dependency></dependencies>");
  tree.write("org/acme/core/1.0/core-1.0.pom", release);
  tree.write("org/acme/core/1.0/core-1.0.pom.sha1", "0123456789abcdef0123456789abcdef01234567");
  tree.write("org/acme/core/1.0/core-1.0.jar", "jar");
  tree.write("org/acme/core/1.1/core-1.1.pom", pomText("org.acme", "core", "1.1"));
  // latest and release differ on purpose, so a test can tell which of the two fields was read.
  tree.write("org/acme/core/maven-metadata.xml",
             metadata("<artifactId>core</artifactId><versioning><latest>1.2-SNAPSHOT</latest><release>1.1</release>"
                      "<versions><version>1.0</version><version>1.1</version><version>1.2-SNAPSHOT</version>"
                      "</versions><lastUpdated>20240102030405</lastUpdated></versioning>"));
  // No jar is written beside this pom, which is why its jar must be listed as optional.
  tree.write("org/acme/parent/3/parent-3.pom", pomText("org.acme", "parent", "3", "<packaging>pom</packaging>"));
  // A snapshot in the newer form of version-level metadata.
  tree.write(
      "org/acme/snap/1.2-SNAPSHOT/maven-metadata.xml",
      metadata("<artifactId>snap</artifactId><version>1.2-SNAPSHOT</version><versioning><snapshot>"
               "<timestamp>20240102.030405</timestamp><buildNumber>7</buildNumber></snapshot>"
               "<snapshotVersions><snapshotVersion><classifier>sources</classifier><extension>jar</extension>"
               "<value>1.2-20240102.030405-6</value></snapshotVersion><snapshotVersion><extension>jar</extension>"
               "<value>1.2-20240102.030405-7</value></snapshotVersion></snapshotVersions></versioning>"));
  // The metadata has no entry for the pom, only for the sources jar (build 6) and the plain jar
  // (build 7). The pom is written under build 7, the version of the entry without a classifier.
  tree.write("org/acme/snap/1.2-SNAPSHOT/snap-1.2-20240102.030405-7.pom", pomText("org.acme", "snap", "1.2-SNAPSHOT"));
  // The older form: a timestamp and build number only.
  tree.write("org/acme/old/1.0-SNAPSHOT/maven-metadata.xml",
             metadata("<artifactId>old</artifactId><version>1.0-SNAPSHOT</version><versioning><snapshot>"
                      "<timestamp>20231111.101010</timestamp><buildNumber>3</buildNumber></snapshot></versioning>"));
  // The name joins the timestamp and the build number: 20231111.101010 and 3 give
  // 1.0-20231111.101010-3.
  tree.write("org/acme/old/1.0-SNAPSHOT/old-1.0-20231111.101010-3.pom", pomText("org.acme", "old", "1.0-SNAPSHOT"));
  // Only classified files have snapshot entries.
  tree.write("org/acme/classified/1.0-SNAPSHOT/maven-metadata.xml",
             metadata("<artifactId>classified</artifactId><versioning><snapshotVersions><snapshotVersion>"
                      "<classifier>sources</classifier><extension>jar</extension><value>1.0-20240102.030405-1</value>"
                      "</snapshotVersion></snapshotVersions></versioning>"));
  // A directory without metadata: the versions come from its listing.
  for (const char* version : {"1.0", "1.1", "2.0-RC1"}) {
    tree.write(std::string("org/acme/listed/") + version + "/listed-" + version + ".pom",
               pomText("org.acme", "listed", version));
  }
  // This module has nothing but prereleases, to show what counts as its release then.
  tree.write("org/acme/prerelease/2.0-M1/x.pom", "");
  tree.write("org/acme/prerelease/2.0-RC1/x.pom", "");
  // The directory holds a file but no subdirectory, so its listing contains no version.
  tree.write("org/acme/files/files-1.0.pom", "");
  // A mirror answering 200 with its login page.
  tree.write("org/acme/html/1.0/html-1.0.pom", "<html><body><p>Please log in<br></p></body></html>");
  // XML names are case-sensitive, so this root element is not the expected "metadata".
  tree.write("org/acme/badmeta/maven-metadata.xml", "<Metadata/>");
  // Gradle module files; "gradle" names other coordinates in its component.
  tree.write("org/acme/gradle/2.0/gradle-2.0.module", R"({
    "formatVersion": "1.1",
    "component": {"group": "elsewhere", "module": "other", "version": "9"},
    "variants": [{"name": "runtimeElements", "attributes": {"org.gradle.usage": "java-runtime"},
                  "files": [{"name": "gradle-2.0.jar", "url": "gradle-2.0.jar"}]}]})");
  tree.write("org/acme/gradle/2.0/gradle-2.0.jar", "jar");
  // A valid pom lies beside the module file, so only the recorded requests can show which of the
  // two was preferred.
  tree.write("org/acme/gradle/2.0/gradle-2.0.pom", pomText("org.acme", "gradle", "2.0"));
  tree.write("org/acme/broken/1.0/broken-1.0.module", "{\"formatVersion\": 1}");
  // This pom is readable while the module file is not, because formatVersion is a number there
  // instead of a string. A lookup that fell back to the pom would succeed and fail the test.
  tree.write("org/acme/broken/1.0/broken-1.0.pom", pomText("org.acme", "broken", "1.0"));
}

// The parameter names the transport. gtest builds a new fixture for each test, so each one has its
// own tree, server and request record.
class MavenLookupTest : public ::testing::TestWithParam<std::string> {
 protected:
  MavenLookupTest() {
    // The tree is written before the server starts and before the root URL is known, since both
    // depend on the directory.
    writeTree(tree_);
    if (GetParam() == "http") server_ = std::make_unique<maven_testing::TreeServer>(tree_.path());
    root_ = server_ ? server_->url() : testing_support::fileUrl(tree_.path());
    // The root is given with a trailing slash while url() joins with a single one, so the expected
    // URLs also show that the slash is not doubled.
    repository_ = MavenRepository::apply(root_ + "/");
  }

  core::Repository::Found::Result find(const std::string& name, const std::string& version) {
    return repository_->find0(module(name), Version(version), fetch_.fetch()).computation().unsafeRun(context());
  }
  core::Repository::Listing::Result versions(const std::string& name) {
    return repository_->versions(module(name), fetch_.fetch()).computation().unsafeRun(context());
  }
  std::string url(const std::string& path) const { return root_ + "/org/acme/" + path; }
  std::vector<std::string> fetched() const { return fetch_.urls(); }

  // Members are destroyed in reverse order, so the server declared after the tree stops before its
  // directory is removed.
  testing_support::TempDir tree_;
  std::unique_ptr<maven_testing::TreeServer> server_;
  std::string root_;
  std::shared_ptr<const MavenRepository> repository_;
  // Records requests across all lookups of one test, so a test with several lookups sees them
  // together unless it calls clear().
  maven_testing::RecordingFetch fetch_;
};

TEST_P(MavenLookupTest, AReleaseIsReadFromItsPom) {
  const auto found = find("core", "1.0");
  ASSERT_TRUE(found.isRight()) << found.left();
  const core::Project& project = *found.right().project;
  // Compares addresses: the source must be this very repository object, not an equal copy.
  EXPECT_EQ(found.right().source.get(), repository_.get());
  EXPECT_EQ(project.module()->repr(), "org.acme:core");
  EXPECT_EQ(project.actualVersionOpt0(), std::nullopt);
  // One request is enough for a release; neither metadata nor checksum is asked for.
  EXPECT_EQ(fetched(), (std::vector<std::string>{url("core/1.0/core-1.0.pom")}));
  // The Maven configurations, and the optional dependency copied under "optional".
  std::vector<std::string> configurations;
  for (const auto& [configuration, parents] : project.configurations()) configurations.push_back(configuration.value());
  EXPECT_EQ(configurations, (std::vector<std::string>{"compile", "default", "optional", "runtime", "test"}));
  // The pom declares one dependency but the project has two entries: the declared one and a copy
  // under the optional configuration with its own optional flag cleared.
  ASSERT_EQ(project.dependencies0().size(), 2u);
  EXPECT_EQ(project.dependencies0()[1].first.toString(), "Configuration(Configuration(optional))");
  EXPECT_FALSE(project.dependencies0()[1].second->optional());

  // The artifacts name the files the tree holds, checksums beside them.
  const auto dependency = core::Dependency::apply({module("core"), version::VersionConstraint::apply("1.0")});
  const auto artifacts = repository_->artifacts(*dependency, project, std::nullopt);
  ASSERT_EQ(artifacts.size(), 1u);
  EXPECT_EQ(artifacts[0].second.url, url("core/1.0/core-1.0.jar"));
  const util::Artifact& pom = artifacts[0].second.extra.at("metadata");
  EXPECT_EQ(pom.checksumUrls.at("SHA-1"), url("core/1.0/core-1.0.pom.sha1"));
  fetch_.clear();
  // withUrl keeps the artifact and swaps its URL, so the checksum file is read through the same
  // transport as the pom was.
  EXPECT_EQ(fetch_.fetch()(pom.withUrl(pom.checksumUrls.at("SHA-1"))).computation().unsafeRun(context()).right(),
            "0123456789abcdef0123456789abcdef01234567");
}

TEST_P(MavenLookupTest, APomPackagingListsThePomFirst) {
  const auto found = find("parent", "3");
  ASSERT_TRUE(found.isRight()) << found.left();
  const auto dependency = core::Dependency::apply({module("parent"), version::VersionConstraint::apply("3")});
  const auto artifacts = repository_->artifacts(*dependency, *found.right().project, std::nullopt);
  ASSERT_EQ(artifacts.size(), 2u);
  EXPECT_EQ(artifacts[0].second.url, url("parent/3/parent-3.pom"));
  // For this packaging the pom is the main file and must exist, while the jar may be missing, as
  // it is in the tree.
  EXPECT_FALSE(artifacts[0].second.optional);
  EXPECT_TRUE(artifacts[1].second.optional);
}

TEST_P(MavenLookupTest, AMissingReleaseGivesTheFetchErrorWithoutMetadata) {
  const auto found = find("core", "9.9");
  ASSERT_TRUE(found.isLeft());
  EXPECT_TRUE(found.left().starts_with("not found: ")) << found.left();
  // Version 9.9 is no snapshot, so no metadata is consulted after the first miss.
  EXPECT_EQ(fetched(), (std::vector<std::string>{url("core/9.9/core-9.9.pom")}));
}

TEST_P(MavenLookupTest, ASnapshotIsReadThroughItsVersionMetadata) {
  const auto found = find("snap", "1.2-SNAPSHOT");
  ASSERT_TRUE(found.isRight()) << found.left();
  const core::Project& project = *found.right().project;
  // The plain snapshot name is tried first and is not in the tree. The version's metadata then
  // supplies the timestamped version, and the third request uses it.
  EXPECT_EQ(fetched(), (std::vector<std::string>{url("snap/1.2-SNAPSHOT/snap-1.2-SNAPSHOT.pom"),
                                                 url("snap/1.2-SNAPSHOT/maven-metadata.xml"),
                                                 url("snap/1.2-SNAPSHOT/snap-1.2-20240102.030405-7.pom")}));
  ASSERT_TRUE(project.snapshotVersioning().has_value());
  EXPECT_EQ(project.snapshotVersioning()->snapshotVersions.size(), 2u);
  // The request named the plain snapshot, so no actual version is recorded even though a
  // timestamped file was read.
  EXPECT_EQ(project.actualVersionOpt0(), std::nullopt);
  const auto dependency = core::Dependency::apply({module("snap"), version::VersionConstraint::apply("1.2-SNAPSHOT")});
  const auto artifacts = repository_->artifacts(
      *dependency, project, std::vector<core::Classifier>{core::Classifier::empty, core::Classifier::sources});
  ASSERT_EQ(artifacts.size(), 2u);
  EXPECT_EQ(artifacts[0].second.url, url("snap/1.2-SNAPSHOT/snap-1.2-20240102.030405-7.jar"));
  // Each classifier follows its own entry: the sources jar is build 6 beside the main jar of build
  // 7.
  EXPECT_EQ(artifacts[1].second.url, url("snap/1.2-SNAPSHOT/snap-1.2-20240102.030405-6-sources.jar"));
  EXPECT_TRUE(artifacts[0].second.changing);
}

TEST_P(MavenLookupTest, AnOlderSnapshotMetadataGivesTheTimestampAndBuildNumber) {
  const auto found = find("old", "1.0-SNAPSHOT");
  ASSERT_TRUE(found.isRight()) << found.left();
  // Without a list of snapshot versions the name has to come from the timestamp and build number;
  // the last request shows that it did.
  EXPECT_EQ(fetched().back(), url("old/1.0-SNAPSHOT/old-1.0-20231111.101010-3.pom"));
}

TEST_P(MavenLookupTest, ATimestampedRequestKeepsItsVersionAsTheActualOne) {
  const auto found = find("snap", "1.2-20240101.000000-1");
  ASSERT_TRUE(found.isRight()) << found.left();
  // The tree has no pom for this timestamp, so the project came from a later request, yet the
  // version asked for is still the one recorded.
  EXPECT_EQ(found.right().project->actualVersionOpt0(), Version("1.2-20240101.000000-1"));
  // The timestamped version maps back to its 1.2-SNAPSHOT directory, while the file name keeps the
  // timestamp.
  EXPECT_EQ(fetched().front(), url("snap/1.2-SNAPSHOT/snap-1.2-20240101.000000-1.pom"));
}

TEST_P(MavenLookupTest, AFailedSnapshotAttemptReportsThePlainError) {
  // "classified" has metadata that names no version for the pom, and "missing" has no directory at
  // all. Both must report the first attempt's error, which names the plain snapshot pom, and not
  // what went wrong with the metadata.
  for (const std::string name : {"classified", "missing"}) {
    const auto found = find(name, "1.0-SNAPSHOT");
    ASSERT_TRUE(found.isLeft());
    // rfind with position 0 can match only at the very start, so this is a prefix test.
    EXPECT_EQ(found.left().rfind("not found: ", 0), 0u) << found.left();
    EXPECT_NE(found.left().find(name + "-1.0-SNAPSHOT.pom"), std::string::npos) << found.left();
  }
}

TEST_P(MavenLookupTest, APageThatIsNoPomIsThisRepositorysError) {
  const auto found = find("html", "1.0");
  ASSERT_TRUE(found.isLeft());
  // The fetch itself succeeded, so the error speaks of parsing and names the URL, which tells the
  // reader which page was wrong.
  EXPECT_EQ(found.left().rfind("Error parsing " + url("html/1.0/html-1.0.pom") + ": ", 0), 0u) << found.left();
}

TEST_P(MavenLookupTest, RefusedCoordinatesFetchNothing) {
  const auto found = find("core", "..");
  ASSERT_TRUE(found.isLeft());
  EXPECT_EQ(found.left(), "Refused version \"..\" of org.acme:core: it is a dot segment");
  // The coordinates are checked before the first request, so nothing at all is recorded.
  EXPECT_TRUE(fetched().empty());
}

TEST_P(MavenLookupTest, VersionsComeFromMetadataWhenTheDirectoryHasIt) {
  const auto listing = versions("core");
  ASSERT_TRUE(listing.isRight()) << listing.left();
  // The second part of the answer is the URL the versions came from; in the next test it is the
  // directory itself.
  EXPECT_EQ(listing.right().second, url("core/maven-metadata.xml"));
  EXPECT_EQ(listing.right().first.release0, Version("1.1"));
  EXPECT_EQ(listing.right().first.latest0, Version("1.2-SNAPSHOT"));
  EXPECT_EQ(listing.right().first.available0.size(), 3u);
  // The directory is listed first, and finding maven-metadata.xml in it leads to the second
  // request.
  EXPECT_EQ(fetched(), (std::vector<std::string>{url("core/"), url("core/maven-metadata.xml")}));
}

TEST_P(MavenLookupTest, VersionsComeFromTheListingOfADirectoryWithoutMetadata) {
  const auto listing = versions("listed");
  ASSERT_TRUE(listing.isRight()) << listing.left();
  EXPECT_EQ(listing.right().second, url("listed/"));
  // Without metadata, latest is the highest version present, here 2.0-RC1, while release passes
  // over the prerelease and gives 1.1.
  EXPECT_EQ(listing.right().first.latest0, Version("2.0-RC1"));
  EXPECT_EQ(listing.right().first.release0, Version("1.1"));
  EXPECT_EQ(listing.right().first.available0,
            (std::vector<Version>{Version("1.0"), Version("1.1"), Version("2.0-RC1")}));
  // With only 2.0-M1 and 2.0-RC1 to choose from, release falls back to the highest prerelease
  // instead of staying empty.
  EXPECT_EQ(versions("prerelease").right().first.release0, Version("2.0-RC1"));
}

TEST_P(MavenLookupTest, ListingRouteErrorsLeadToTheMetadataRoute) {
  const auto& internal = repository_->internal();
  // Each row gives the start of the error from the listing alone and of the error from the full
  // lookup; an empty second text means the full lookup succeeds.
  const struct {
    std::string name;
    std::string listingError;
    std::string metadataError;
  } cases[] = {
      {"core", "maven-metadata.xml found, not listing version from directory listing", ""},
      {"files", "No versions found at " + url("files/"), "not found: "},
      {"badmeta", "maven-metadata.xml found, not listing version from directory listing", "Metadata not found"},
      {"missing", "not found: ", "not found: "},
  };
  for (const auto& c : cases) {
    const auto listing =
        internal.versionsFromListing(*module(c.name), fetch_.fetch()).computation().unsafeRun(context());
    ASSERT_TRUE(listing.isLeft()) << c.name;
    // Only the beginning is compared, since the rest of a fetch error names the place and differs
    // between transports.
    EXPECT_EQ(listing.left().substr(0, c.listingError.size()), c.listingError) << c.name;
    const auto answer = versions(c.name);
    if (c.metadataError.empty()) {
      EXPECT_TRUE(answer.isRight()) << c.name;
    } else {
      ASSERT_TRUE(answer.isLeft()) << c.name;
      EXPECT_EQ(answer.left().substr(0, c.metadataError.size()), c.metadataError) << c.name;
    }
  }
}

TEST_P(MavenLookupTest, GradleModuleFilesComeBeforePoms) {
  // Gives a changed repository and replaces the fixture's pointer, so later calls in this test
  // look for module files.
  repository_ = repository_->withCheckModule(true);
  const auto asked = core::Module::apply(core::Organization("org.acme"), core::ModuleName("gradle"), {{"k", "v"}});
  const auto found = repository_->find0(asked, Version("2.0"), fetch_.fetch()).computation().unsafeRun(context());
  ASSERT_TRUE(found.isRight()) << found.left();
  const core::Project& project = *found.right().project;
  // The project keeps the module that was asked for, attributes included, although the file calls
  // itself elsewhere:other:9.
  EXPECT_EQ(*project.module(), *asked);
  EXPECT_EQ(project.version0(), Version("2.0"));
  // A single request means the pom was not read once the module file had been found.
  ASSERT_EQ(fetch_.artifacts().size(), 1u);
  const util::Artifact moduleFile = fetch_.artifacts()[0];
  EXPECT_EQ(moduleFile.url, url("gradle/2.0/gradle-2.0.module"));
  // The extra entry has an empty URL, so it is a marker on the request and not a further file.
  EXPECT_EQ(moduleFile.extra, (std::map<std::string, util::Artifact>{{"cache-errors", util::Artifact::apply("")}}));

  // The variant's file, named relative to the version directory, is there.
  core::VariantSelector::AttributesBased::Matchers matchers;
  matchers.insert(core::VariantMatcher::fromString("org.gradle.usage", "java-runtime"));
  core::Dependency::Fields fields{asked, version::VersionConstraint::apply("2.0")};
  fields.variantSelector = core::VariantSelector::AttributesBased(std::move(matchers));
  const auto dependency = core::Dependency::apply(std::move(fields));
  // The project has variants and the selector uses attributes, so the files come from
  // moduleArtifacts() and not from artifacts().
  EXPECT_TRUE(repository_->artifacts(*dependency, project, std::nullopt).empty());
  const auto files = repository_->moduleArtifacts(*dependency, project, std::nullopt);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].second.url, url("gradle/2.0/gradle-2.0.jar"));
  EXPECT_EQ(fetch_.fetch()(files[0].second).computation().unsafeRun(context()).right(), "jar");
}

TEST_P(MavenLookupTest, WithoutAModuleFileThePomWaitsForItsRecordedFailure) {
  repository_ = repository_->withCheckModule(true);
  const auto found = find("core", "1.0");
  ASSERT_TRUE(found.isRight()) << found.left();
  const auto artifacts = fetch_.artifacts();
  ASSERT_EQ(artifacts.size(), 2u);
  EXPECT_EQ(artifacts[1].url, url("core/1.0/core-1.0.pom"));
  ASSERT_EQ(artifacts[1].extra.size(), 1u);
  // The pom request carries the module file as its "check" entry, which ties it to the miss that
  // came before it.
  EXPECT_EQ(artifacts[1].extra.at("check").url, url("core/1.0/core-1.0.module"));
  EXPECT_TRUE(artifacts[1].extra.at("check").extra.contains("sig"));

  const auto missing = find("core", "7.0");
  ASSERT_TRUE(missing.isLeft());
  // When both files are missing the two errors are joined by a newline, the module file's first
  // and the pom's second.
  const std::size_t newline = missing.left().find('\n');
  ASSERT_NE(newline, std::string::npos) << missing.left();
  EXPECT_NE(missing.left().substr(0, newline).find("core-7.0.module"), std::string::npos) << missing.left();
  EXPECT_NE(missing.left().substr(newline).find("core-7.0.pom"), std::string::npos) << missing.left();
}

TEST_P(MavenLookupTest, AnUnreadableModuleFileEndsTheLookup) {
  repository_ = repository_->withCheckModule(true);
  const auto found = find("broken", "1.0");
  ASSERT_TRUE(found.isLeft());
  // The text stops before the digits of the offset, so the test does not depend on the exact
  // position of the error.
  EXPECT_EQ(
      found.left().rfind("Error reading " + url("broken/1.0/broken-1.0.module") +
                             ": dirizada.core.shaded.quenwick.core.JsonReaderException: expected '\"', offset: 0x",
                         0),
      0u)
      << found.left();
  // One request only: an unreadable module file is final, unlike a missing one, which leads on to
  // the pom.
  EXPECT_EQ(fetched().size(), 1u);
}

// Each test above runs once per transport and is named after it. Any value other than "http" is
// treated as a file tree by the fixture, so a further transport needs a branch in the constructor
// too.
INSTANTIATE_TEST_SUITE_P(Transports, MavenLookupTest, ::testing::Values("file", "http"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace dirizada::maven
