#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dirizada/core/dependency.h"
#include "dirizada/ivy/descriptor_support.h"
#include "dirizada/ivy/ivy_repository.h"

namespace dirizada::ivy {
namespace {

using core::Configuration;

constexpr std::string_view kPattern =
    "file:/r/[organisation]/[module]/[revision]/[type]s/[artifact](-[classifier]).[ext]";

// A descriptor of a.b:m 1.0 with compile, runtime (extending compile) and
// sources, and one publication for each plus one for every configuration.
const std::string kDescriptor = R"(<ivy-module><info organisation="a.b" module="m" revision="1.0"/>
  <configurations>
    <conf name="compile"/><conf name="runtime" extends="compile"/><conf name="sources"/>
  </configurations>
  <publications>
    <artifact name="m" conf="compile"/>
    <artifact name="m-rt" type="bundle" ext="jar" conf="runtime"/>
    <artifact name="m" type="src" ext="jar" classifier="sources" conf="sources"/>
    <artifact name="m" type="doc" ext="jar" classifier="javadoc" conf="sources"/>
    <artifact name="notice" type="txt" conf="*"/>
  </publications></ivy-module>)";

core::Project descriptorProject(const std::string& xml = kDescriptor) {
  const auto project = ivy_testing::parsedProject(xml);
  if (project.isLeft()) throw std::runtime_error(project.left());
  return project.right().withActualVersionOpt0(project.right().version0());
}

std::shared_ptr<const core::Dependency> dependency(
    std::string configuration, std::shared_ptr<const core::Publication> publication = core::Publication::empty()) {
  return core::Dependency::apply(
      {.module = core::Module::apply(core::Organization("a.b"), core::ModuleName("m")),
       .versionConstraint = version::VersionConstraint::apply("1.0"),
       .variantSelector = core::VariantSelector::ConfigurationBased{Configuration(std::move(configuration))},
       .publication = std::move(publication)});
}

std::shared_ptr<const core::Publication> requesting(std::string name, std::string type, std::string classifier = "") {
  return core::Publication::apply(std::move(name), core::Type(std::move(type)), core::Extension::empty,
                                  core::Classifier(std::move(classifier)));
}

std::vector<std::string> urls(const IvyRepository::Publications& chosen) {
  std::vector<std::string> urls;
  for (const auto& [publication, artifact] : chosen) urls.push_back(artifact.url);
  return urls;
}

const std::shared_ptr<const IvyRepository>& repository() {
  static const auto kRepository = IvyRepository::parse(kPattern, {}).right();
  return kRepository;
}

TEST(IvyRepositoryArtifactsTest, ChoosesPublicationsByTheFirstRuleThatApplies) {
  using Classifiers = std::vector<core::Classifier>;
  const std::string base = "file:/r/a.b/m/1.0/";
  const struct {
    std::string what;
    std::shared_ptr<const core::Dependency> dependency;
    std::optional<Classifiers> classifiers;
    std::vector<std::string> expected;
  } cases[] = {
      {"configuration", dependency("compile"), std::nullopt, {base + "jars/m.jar", base + "txts/notice.txt"}},
      {"extended configuration",
       dependency("runtime"),
       std::nullopt,
       {base + "jars/m.jar", base + "txts/notice.txt", base + "bundles/m-rt.jar"}},
      // Publications for "*" are listed under each declared configuration.
      {"no configuration", dependency(""), std::nullopt, {}},
      {"override classifiers, whatever the configuration",
       dependency("compile"),
       Classifiers{core::Classifier::sources, core::Classifier::javadoc, core::Classifier::sources},
       {base + "srcs/m-sources.jar", base + "docs/m-javadoc.jar"}},
      {"an empty override list", dependency("compile"), Classifiers{}, {}},
      {"named", dependency("compile", requesting("other", "")), std::nullopt, {base + "jars/other.jar"}},
      {"named bundle",
       dependency("compile", requesting("other", "bundle")),
       std::nullopt,
       {base + "bundles/other.jar"}},
      {"named pom", dependency("compile", requesting("other", "pom")), std::nullopt, {base + "poms/other.pom"}},
      {"classifier", dependency("compile", requesting("", "", "javadoc")), std::nullopt, {base + "docs/m-javadoc.jar"}},
      {"type", dependency("runtime", requesting("", "txt")), std::nullopt, {base + "txts/notice.txt"}},
      {"type without packaging", dependency("runtime", requesting("", "jar")), std::nullopt, {base + "jars/m.jar"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(urls(repository()->artifacts(*c.dependency, descriptorProject(), c.classifiers)), c.expected) << c.what;
  }
}

TEST(IvyRepositoryArtifactsTest, ATypeMatchesAnExtensionOfThePackagingType) {
  const auto project = descriptorProject().withPackagingOpt(core::Type::bundle);
  EXPECT_EQ(urls(repository()->artifacts(*dependency("runtime", requesting("", "jar")), project, std::nullopt)),
            (std::vector<std::string>{"file:/r/a.b/m/1.0/jars/m.jar", "file:/r/a.b/m/1.0/bundles/m-rt.jar"}));
}

TEST(IvyRepositoryArtifactsTest, ArtifactsCarrySideFilesAndTheSnapshotFlag) {
  const auto snapshot = descriptorProject(ivy_testing::descriptor(""))
                            .withVersion0(version::Version("2.0-SNAPSHOT"))
                            .withActualVersionOpt0(version::Version("2.0-20240101.1"));
  // Without publications the module's jar is declared for "*", which every dependency gets.
  const auto chosen = repository()->artifacts(*dependency(""), snapshot, std::nullopt);
  ASSERT_EQ(chosen.size(), 1u);
  const util::Artifact& artifact = chosen[0].second;
  EXPECT_EQ(artifact.url, "file:/r/a.b/m/2.0-20240101.1/jars/m.jar");
  EXPECT_TRUE(artifact.changing);
  EXPECT_EQ(artifact.checksumUrls.at("SHA-1"), artifact.url + ".sha1");
  EXPECT_EQ(artifact.extra.size(), 1u);
  EXPECT_EQ(artifact.extra.at("sig").url, artifact.url + ".asc");

  const auto plain = IvyRepository::parse(kPattern, {.withChecksums = false, .withSignatures = false}).right();
  const auto bare = plain->artifacts(*dependency(""), descriptorProject(ivy_testing::descriptor("")), std::nullopt);
  ASSERT_EQ(bare.size(), 1u);
  EXPECT_TRUE(bare[0].second.checksumUrls.empty());
  EXPECT_TRUE(bare[0].second.extra.empty());
  EXPECT_FALSE(bare[0].second.changing);

  const auto none = IvyRepository::parse(kPattern, {.withArtifacts = false}).right();
  EXPECT_TRUE(none->artifacts(*dependency("compile"), descriptorProject(), std::nullopt).empty());
}

TEST(IvyRepositoryArtifactsTest, LeavesOutPublicationsWhoseUrlCannotBeBuilt) {
  const auto project = descriptorProject(ivy_testing::descriptor(R"(<publications>
      <artifact name="../escape"/><artifact name="kept"/><artifact name="x" classifier=".."/></publications>)"));
  EXPECT_EQ(urls(repository()->artifacts(*dependency("default"), project, std::nullopt)),
            (std::vector<std::string>{"file:/r/a.b/m/1/jars/kept.jar"}));
  const auto branched = IvyRepository::parse("file:/r/[branch]/[artifact].[ext]", {}).right();
  EXPECT_TRUE(branched->artifacts(*dependency("default"), project, std::nullopt).empty());
}

}  // namespace
}  // namespace dirizada::ivy
