#include "dirizada/maven/maven_repository.h"

#include <gtest/gtest.h>

#include "dirizada/maven/maven_names.h"

namespace dirizada::maven {
namespace {

using core::Classifier;
using core::Extension;
using version::Version;
using Internal = MavenRepositoryInternal;

std::shared_ptr<const core::Module> module(const std::string& organization, const std::string& name) {
  return core::Module::apply(core::Organization(organization), core::ModuleName(name));
}

TEST(MavenRepositoryTest, ApplyDropsOneTrailingSlashAndCopiesKeepTheRest) {
  EXPECT_EQ(MavenRepository::apply("https://repo.example/maven2/")->root(), "https://repo.example/maven2");
  EXPECT_EQ(MavenRepository::apply("https://repo.example/maven2//")->root(), "https://repo.example/maven2/");
  const auto plain = MavenRepository::apply("file:///repo");
  EXPECT_EQ(*plain, *MavenRepository::apply("file:///repo/"));
  EXPECT_FALSE(*plain == *plain->withVersionsCheckHasModule(false));
  EXPECT_EQ(plain->withRoot("file:///other/")->root(), "file:///other/");
  EXPECT_EQ(plain->withChanging(true)->withRoot("x")->fields().changing, true);
  EXPECT_EQ(plain->withCheckModule(true)->internal().root(), "file:///repo");
  EXPECT_EQ(plain->toString(), "MavenRepository(file:///repo, None, None, true, false)");
  EXPECT_EQ(MavenRepository::apply("https://user:secret@host/m2")->withChanging(false)->toString(),
            "MavenRepository(https://user:****@host/m2, None, Some(false), true, false)");
}

TEST(MavenRepositoryTest, SnapshotsAndTheirBaseVersions) {
  const struct {
    std::string version;
    bool snapshot;
    std::string base;
  } cases[] = {
      {"1.2-20240102.030405-7", true, "1.2-SNAPSHOT"},
      {"20240102.030405-7", true, "SNAPSHOT"},
      {"a-b-20240102.030405-12", true, "a-b-SNAPSHOT"},
      {"1.2-SNAPSHOT", true, "1.2-SNAPSHOT"},
      {"1.2SNAPSHOT", true, "1.2SNAPSHOT"},
      {"1.2", false, "1.2"},
      {"1.0-snapshot", false, "1.0-snapshot"},
      {"1.0-20240102.03045-7", false, "1.0-20240102.03045-7"},
      {"1.0-20240102.030405-", false, "1.0-20240102.030405-"},
      {"1.0.20240102.030405-7", false, "1.0.20240102.030405-7"},
      {"120240102.030405-7", false, "120240102.030405-7"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Internal::isSnapshot(Version(c.version)), c.snapshot) << c.version;
    EXPECT_EQ(Internal::toBaseVersion(Version(c.version)).repr(), c.base) << c.version;
  }
}

TEST(MavenRepositoryTest, MavenVersioningTakesTheFirstMatchingEntry) {
  core::SnapshotVersioning versioning;
  const auto entry = [](std::string classifier, std::string extension, std::string value) {
    return core::SnapshotVersion{Classifier(std::move(classifier)), Extension(std::move(extension)),
                                 Version(std::move(value)), std::nullopt};
  };
  versioning.snapshotVersions = {entry("sources", "jar", "1.0-20240101.000000-1"), entry("", "jar", ""),
                                 entry("", "pom", "1.0-20240101.000000-2"), entry("*", "*", "1.0-20240101.000000-3")};
  const struct {
    std::string classifier;
    std::string extension;
    std::optional<std::string> value;
  } cases[] = {
      {"sources", "jar", "1.0-20240101.000000-1"},
      // The first match has an empty value: no value, though a later entry matches.
      {"", "jar", std::nullopt},
      {"", "pom", "1.0-20240101.000000-2"},
      {"javadoc", "jar", "1.0-20240101.000000-3"},
      {"", "module", "1.0-20240101.000000-3"},
  };
  for (const auto& c : cases) {
    const auto value = Internal::mavenVersioning(versioning, Classifier(c.classifier), Extension(c.extension));
    EXPECT_EQ(value ? std::optional(value->repr()) : std::nullopt, c.value) << c.classifier << "." << c.extension;
  }
}

TEST(MavenRepositoryTest, UrlLayout) {
  const Internal worker("https://repo/m2", std::nullopt, std::nullopt, false);
  const auto core = module("org.acme.tools", "core");
  const Version timestamped("1.2-20240102.030405-7");
  EXPECT_EQ(worker.urlFor(Internal::modulePath(*core)), "https://repo/m2/org/acme/tools/core");
  EXPECT_EQ(worker.urlFor(Internal::moduleVersionPath(*core, timestamped), true),
            "https://repo/m2/org/acme/tools/core/1.2-SNAPSHOT/");
  EXPECT_EQ(worker.urlFor(Internal::modulePath(*module("a..b.", "x"))), "https://repo/m2/a//b/x");

  const util::Artifact pom = worker.projectArtifact(*core, timestamped, std::nullopt, Extension::pom);
  EXPECT_EQ(pom.url, "https://repo/m2/org/acme/tools/core/1.2-SNAPSHOT/core-1.2-20240102.030405-7.pom");
  EXPECT_TRUE(pom.changing);
  EXPECT_FALSE(pom.optional);
  EXPECT_EQ(pom.checksumUrls.at("SHA-1"), pom.url + ".sha1");
  EXPECT_EQ(pom.extra.at("sig").url, pom.url + ".asc");
  const util::Artifact named =
      worker.projectArtifact(*core, Version("1.2-SNAPSHOT"), Version("1.2-20240301.101010-9"), Extension("module"));
  EXPECT_EQ(named.url, "https://repo/m2/org/acme/tools/core/1.2-SNAPSHOT/core-1.2-20240301.101010-9.module");
  EXPECT_FALSE(worker.projectArtifact(*core, Version("1.2"), std::nullopt, Extension::pom).changing);
  // A changing setting wins over the snapshot test.
  const Internal changing("https://repo/m2", std::nullopt, false, false);
  EXPECT_FALSE(changing.projectArtifact(*core, timestamped, std::nullopt, Extension::pom).changing);

  const util::Artifact snapshotMetadata = worker.actualSnapshotVersioningArtifact(*core, timestamped);
  EXPECT_EQ(snapshotMetadata.url, "https://repo/m2/org/acme/tools/core/1.2-SNAPSHOT/maven-metadata.xml");
  EXPECT_TRUE(snapshotMetadata.changing);
  EXPECT_FALSE(snapshotMetadata.extra.contains("cache-errors"));
  const util::Artifact versions = worker.versionsArtifact(*core);
  EXPECT_EQ(versions.url, "https://repo/m2/org/acme/tools/core/maven-metadata.xml");
  EXPECT_EQ(versions.extra.at("cache-errors"), util::Artifact::apply(""));
  EXPECT_TRUE(versions.extra.contains("sig"));
  const util::Artifact listing = worker.artifactFor("https://repo/m2/org/acme/tools/core/", true);
  EXPECT_TRUE(listing.checksumUrls.empty());
  EXPECT_TRUE(listing.extra.empty());
}

TEST(MavenRepositoryTest, NamesThatWouldLeaveTheirSegmentAreRefused) {
  const struct {
    std::string organization;
    std::string name;
    std::string version;
    std::optional<std::string> error;
  } cases[] = {
      {"org.acme", "core", "1.0", std::nullopt},
      {"a..b", "core", "1.0", std::nullopt},
      {"org", "core", "..", "Refused version \"..\" of org:core: it is a dot segment"},
      {"org", "core", ".", "Refused version \".\" of org:core: it is a dot segment"},
      {"org", "core", "1.0?x", "Refused version \"1.0?x\" of org:core: it holds \"?\""},
      {"org", "core#x", "1.0", "Refused module name \"core#x\" of org:core#x: it holds \"#\""},
      {"org", "core", "1.0\\..", "Refused version \"1.0\\\\..\" of org:core: it holds a path separator"},
      {"org", "core", std::string("1\0", 2), "Refused version \"1\\u0000\" of org:core: it holds a control character"},
      {"org", "core", "1.0\x1b", "Refused version \"1.0\\u001B\" of org:core: it holds a control character"},
      {"org", "c\xc2\x85", "1.0", "Refused module name \"c\\u0085\" of org:c\\u0085: it holds a control character"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(moduleRefusal(*module(c.organization, c.name), c.version), c.error) << c.name << " " << c.version;
  }
}

}  // namespace
}  // namespace dirizada::maven
