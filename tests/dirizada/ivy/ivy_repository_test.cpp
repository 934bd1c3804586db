#include "dirizada/ivy/ivy_repository.h"

#include <gtest/gtest.h>

#include <string>

#include "dirizada/core/project.h"
#include "dirizada/ivy/file_fetch.h"
#include "support/temp_dir.h"

namespace dirizada::ivy {
namespace {

using ivy_testing::FileFetch;
using version::Version;

const platform::ExecutionContext& context() { return platform::ExecutionContext::global(); }

std::shared_ptr<const IvyRepository> parsed(std::string_view pattern, IvyRepository::ParseOptions options = {}) {
  auto repository = IvyRepository::parse(pattern, options);
  if (repository.isLeft()) throw std::runtime_error(repository.left());
  return repository.right();
}

std::shared_ptr<const core::Module> module(std::string organization, std::string name,
                                           core::Module::AttributeMap attributes = {}) {
  return core::Module::apply(core::Organization(std::move(organization)), core::ModuleName(std::move(name)),
                             std::move(attributes));
}

std::string descriptorUrl(const IvyRepository& repository, const core::Module& module, const std::string& version) {
  const auto url = repository.metadataPattern().substituteVariables(
      repository.variables(module, Version(version), "ivy", "ivy", "xml", std::nullopt));
  return url.isRight() ? url.right() : "error: " + url.left();
}

constexpr std::string_view kLayout =
    "file:/r/[organisation]/[module]/(ruvov_[ruvovVersion]/)(sbt_[sbtVersion]/)[revision]/[type]s/"
    "[artifact](-[classifier]).[ext]";

TEST(IvyRepositoryTest, ParseReportsPatternAndPropertyErrors) {
  const struct {
    std::string pattern;
    std::optional<std::string> metadata;
    std::string expected;
  } cases[] = {
      {"https://${host}/[module]", std::nullopt, "Property(ies) not found: host"},
      {"file:/r/[module]", "https://${host}/${port}/x", "Property(ies) not found: host, port"},
      {"file:/r/[module", std::nullopt, "Malformed Ivy pattern at 1:9: unclosed or malformed variable"},
      {"file:/r/[module]", "file:/r/[module])", "Malformed Ivy pattern at 1:17: unmatched \")\""},
  };
  for (const auto& c : cases) {
    const auto repository = IvyRepository::parse(c.pattern, {.metadataPattern = c.metadata});
    ASSERT_TRUE(repository.isLeft()) << c.pattern;
    EXPECT_EQ(repository.left(), c.expected);
  }
  EXPECT_EQ(parsed("https://${host-h}/[module]")->pattern().string(), "https://h/[module]");
}

TEST(IvyRepositoryTest, SubstitutesTheDefaultLayoutWhenAsked) {
  EXPECT_EQ(parsed("file:/r/[defaultPattern]")->pattern().string(), "file:/r/" + Pattern::defaultPattern().string());
  const auto kept = parsed("file:/r/[defaultPattern]", {.substituteDefault = false});
  EXPECT_EQ(kept->pattern().string(), "file:/r/[defaultPattern]");
  EXPECT_EQ(descriptorUrl(*kept, *module("a", "m"), "1"), "error: Variables not found: defaultPattern");
}

TEST(IvyRepositoryTest, BuildsDescriptorUrlsFromTheModule) {
  const auto repository = parsed(kLayout);
  const struct {
    std::shared_ptr<const core::Module> module;
    std::string version;
    std::string expected;
  } cases[] = {
      {module("a.b", "m"), "1.0", "file:/r/a.b/m/1.0/ivys/ivy.xml"},
      {module("a.b", "m", {{"ruvovVersion", "2.12"}}), "1.0", "file:/r/a.b/m/ruvov_2.12/1.0/ivys/ivy.xml"},
      // A module attribute fills a variable of its name, and yields to the revision.
      {module("a.b", "m", {{"type", "t"}, {"revision", "9"}}), "1.0", "file:/r/a.b/m/1.0/ts/ivy.xml"},
      {module("a.b", "m"), "..", "error: Variable revision refused: its value is \"..\""},
      {module("a.b", "m", {{"sbtVersion", "../../x"}}), "1.0",
       "error: Variable sbtVersion refused: its value holds a path separator"},
  };
  for (const auto& c : cases) EXPECT_EQ(descriptorUrl(*repository, *c.module, c.version), c.expected);

  const auto byPath = parsed("file:/r/[orgPath]/[organization]/[module]-[revision].xml");
  EXPECT_EQ(descriptorUrl(*byPath, *module("a.b", "m"), "1"), "file:/r/a/b/a.b/m-1.xml");
  const auto metadata = parsed(kLayout, {.metadataPattern = "file:/r/[branch]/[module]/ivy.xml"});
  EXPECT_EQ(descriptorUrl(*metadata, *module("a", "m"), "1"), "error: Variables not found: branch");
}

TEST(IvyRepositoryTest, TextFormMasksCredentials) {
  const auto repository =
      parsed("https://user:secret@host/[defaultPattern]", {.authentication = util::Authentication("u", "pw")});
  const std::string text = repository->toString();
  EXPECT_EQ(text.find("secret"), std::string::npos) << text;
  EXPECT_EQ(text.find("pw"), std::string::npos) << text;
  EXPECT_TRUE(text.starts_with("IvyRepository(Pattern(List(Const(https://user:****@host/), Var(organisation)")) << text;
  EXPECT_NE(text.find("None, None, true, true, true, false, Some(Authentication(Some(u), ****"), std::string::npos)
      << text;
}

class IvyRepositoryFindTest : public ::testing::Test {
 protected:
  std::string layout() const { return "file:" + root_.path().string() + "/[organisation]/[module]/[revision]/ivy.xml"; }

  void writeDescriptor(const std::string& directory, const std::string& text) const {
    root_.write(directory + "/ivy.xml", text);
  }

  util::Either<std::string, core::CachedProject> find(const IvyRepository& repository,
                                                      const std::shared_ptr<const core::Module>& found,
                                                      const std::string& version) const {
    return repository.find0(found, Version(version), fetch_.function()).computation().unsafeRun(context());
  }

  testing_support::TempDir root_;
  FileFetch fetch_;
};

TEST_F(IvyRepositoryFindTest, ReadsTheDescriptorIntoAProjectOfTheRequestedVersion) {
  writeDescriptor("org/m/1.0", R"(<ivy-module><info organisation="org" module="m" revision="0.9"/></ivy-module>)");
  const auto repository = parsed(layout());
  const auto found = find(*repository, module("org", "m"), "1.0");
  ASSERT_TRUE(found.isRight()) << found.left();
  EXPECT_EQ(found.right().source, repository);
  EXPECT_EQ(found.right().project->version0(), Version("0.9"));
  EXPECT_EQ(found.right().project->actualVersion0(), Version("1.0"));

  const auto descriptor = fetch_.artifacts().at(0);
  EXPECT_EQ(descriptor.url, "file:" + root_.file("org/m/1.0/ivy.xml"));
  EXPECT_FALSE(descriptor.changing);
  EXPECT_EQ(descriptor.checksumUrls.size(), 3u);
  EXPECT_EQ(descriptor.extra.at("sig").url, descriptor.url + ".asc");
}

TEST_F(IvyRepositoryFindTest, ReportsEachStepsError) {
  writeDescriptor("org/bad-xml/1", "<ivy-module><info></ivy-module>");
  writeDescriptor("org/other-root/1", R"(<ivy><info organisation="org" module="other-root" revision="1"/></ivy>)");
  writeDescriptor("org/no-info/1", "<ivy-module/>");
  const auto repository = parsed(layout());
  EXPECT_EQ(find(*repository, module("org", "missing"), "1").left(),
            "not found: file:" + root_.file("org/missing/1/ivy.xml"));
  EXPECT_NE(find(*repository, module("org", "bad-xml"), "1").left(), "");
  EXPECT_EQ(find(*repository, module("org", "other-root"), "1").left(), "Module definition not found");
  EXPECT_EQ(find(*repository, module("org", "no-info"), "1").left(), "Info not found");
  const auto branch = parsed(layout(), {.metadataPattern = "file:/r/[branch]/ivy.xml"});
  EXPECT_EQ(find(*branch, module("org", "m"), "1").left(), "Variables not found: branch");
  EXPECT_EQ(fetch_.artifacts().size(), 4u);
}

TEST_F(IvyRepositoryFindTest, DownloadFlagsFollowTheRepositoryAndTheVersion) {
  for (const std::string version : {"1.0-SNAPSHOT", "1.0SNAPSHOT", "1.0-snapshot"}) {
    writeDescriptor("org/m/" + version,
                    R"(<ivy-module><info organisation="org" module="m" revision="1"/></ivy-module>)");
  }
  const auto plain = parsed(layout(), {.withChecksums = false, .withSignatures = false});
  ASSERT_TRUE(find(*plain, module("org", "m"), "1.0-SNAPSHOT").isRight());
  ASSERT_TRUE(find(*plain, module("org", "m"), "1.0SNAPSHOT").isRight());
  ASSERT_TRUE(find(*plain, module("org", "m"), "1.0-snapshot").isRight());
  const auto never = parsed(layout(), {.changing = false});
  ASSERT_TRUE(find(*never, module("org", "m"), "1.0-SNAPSHOT").isRight());
  const auto artifacts = fetch_.artifacts();
  ASSERT_EQ(artifacts.size(), 4u);
  EXPECT_TRUE(artifacts[0].checksumUrls.empty());
  EXPECT_TRUE(artifacts[0].extra.empty());
  EXPECT_EQ(
      std::vector<bool>({artifacts[0].changing, artifacts[1].changing, artifacts[2].changing, artifacts[3].changing}),
      std::vector<bool>({true, true, false, false}));
}

TEST_F(IvyRepositoryFindTest, DropsInfoAttributesWhenAsked) {
  writeDescriptor("org/m/1", R"(<ivy-module xmlns:e="http://ant.apache.org/ivy/extra">
    <info organisation="org" module="m" revision="1" e:info.foo="1" e:infofoo="2"/>
    <dependencies><dependency org="org" name="d" rev="1" conf="compile" e:info.bar="3" e:kept="4"/></dependencies>
  </ivy-module>)");
  const auto requested = module("org", "m", {{"info.foo", "1"}, {"infofoo", "2"}});
  const auto dropping = find(*parsed(layout(), {.dropInfoAttributes = true}), requested, "1");
  ASSERT_TRUE(dropping.isRight()) << dropping.left();
  EXPECT_EQ(dropping.right().project->module()->attributes(), (core::Module::AttributeMap{{"infofoo", "2"}}));
  EXPECT_EQ(dropping.right().project->dependencies0().at(0).second->module()->attributes(),
            (core::Module::AttributeMap{{"kept", "4"}}));
  const auto keeping = find(*parsed(layout()), requested, "1");
  ASSERT_TRUE(keeping.isRight());
  EXPECT_EQ(keeping.right().project->dependencies0().at(0).second->module()->attributes(),
            (core::Module::AttributeMap{{"info.bar", "3"}, {"kept", "4"}}));
}

}  // namespace
}  // namespace dirizada::ivy
