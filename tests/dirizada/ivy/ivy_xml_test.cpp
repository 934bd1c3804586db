#include "dirizada/ivy/ivy_xml.h"

#include <gtest/gtest.h>

#include <string>

#include "dirizada/core/dependency.h"
#include "dirizada/core/xml/xml_tree_node.h"
#include "dirizada/ivy/descriptor_support.h"
#include "platform/record_text.h"

namespace dirizada::ivy {
namespace {

using core::Configuration;
using ivy_testing::dependencyEntry;
using ivy_testing::descriptor;
using ivy_testing::jar;
using ivy_testing::parsedProject;
using ivy_testing::publicationEntry;

TEST(IvyXmlTest, ReadsAProjectWithConfigurationsPublicationsAndDependencies) {
  const std::string xml = R"(<ivy-module version="2.0" xmlns:e="http://ant.apache.org/ivy/extra">
    <info organisation="acme" module="lib" revision="1.0" e:flavour="x" e:info.note="y"/>
    <configurations><conf name="compile"/><conf name="runtime" extends="compile"/></configurations>
    <publications>
      <artifact name="lib" conf="runtime"/>
      <artifact name="lib-src" type="src" ext="zip" conf="*"/>
    </publications>
    <dependencies><dependency org="acme" name="util" rev="2.0" conf="compile->default;runtime->runtime"/></dependencies>
  </ivy-module>)";
  const auto module = core::Module::apply(core::Organization("acme"), core::ModuleName("lib"), {{"flavour", "x"}});
  const auto util = core::Module::apply(core::Organization("acme"), core::ModuleName("util"));
  const auto source = core::Publication::apply("lib-src", core::Type("src"), core::Extension("zip"), {});
  core::Project::Fields fields;
  fields.module = module;
  fields.version0 = version::Version("1.0");
  fields.dependencies0 = {dependencyEntry("compile", util, "2.0", "default"),
                          dependencyEntry("runtime", util, "2.0", "runtime")};
  fields.configurations = {{Configuration::compile, {}}, {Configuration::runtime, {Configuration::compile}}};
  fields.properties = {{"info.note", "y"}};
  fields.publications0 = {publicationEntry("compile", source), publicationEntry("runtime", jar("lib")),
                          publicationEntry("runtime", source)};
  fields.info = core::Info::empty();
  const core::Project expected(std::move(fields));
  const auto project = parsedProject(xml);
  ASSERT_TRUE(project.isRight()) << project.left();
  EXPECT_EQ(project.right(), expected) << project.right().toString() << "\n" << expected.toString();
}

TEST(IvyXmlTest, ReportsAMissingInfoOrCoordinate) {
  const struct {
    std::string info;
    std::string expected;
  } cases[] = {
      {"<infos/>", "Info not found"},
      {R"(<info module="m" revision="1"/>)", "Missing attribute organisation"},
      {R"(<info organisation="o" revision="1"/>)", "Missing attribute module"},
      {R"(<info organisation="o" module="m"/>)", "Missing attribute revision"},
      {R"(<info organisation="com/acme" module="m" revision="1"/>)", "organisation com/acme contains invalid '/'"},
      {R"(<info organisation="o" module="a\b/c" revision="1"/>)", "module a\\b/c contains invalid '/'"},
      {R"(<info organisation="o" module="m" revision="1\2"/>)", "revision 1\\2 contains invalid '\\'"},
  };
  for (const auto& c : cases) {
    const auto project = parsedProject("<ivy-module>" + c.info + "<dependencies/></ivy-module>");
    ASSERT_TRUE(project.isLeft()) << c.info;
    EXPECT_EQ(project.left(), c.expected);
  }
}

TEST(IvyXmlTest, ListsPublicationsByDeclaredConfiguration) {
  const auto lib = jar("lib");
  const auto sources = core::Publication::apply("lib", core::Type("src"), core::Extension("src"), {});
  const struct {
    std::string children;
    std::vector<core::Project::PublicationEntry> expected;
  } cases[] = {
      // Without publications: the module's own jar, for every configuration.
      {"", {publicationEntry("*", jar("m"))}},
      {"<publications/>", {}},
      // "*" follows each configuration's own; an undeclared configuration is never listed.
      {R"(<configurations><conf name="a"/><conf name="b"/></configurations>
          <publications><artifact name="lib" type="src" conf="*"/><artifact name="lib" conf="b,c"/></publications>)",
       {publicationEntry("a", sources), publicationEntry("b", lib), publicationEntry("b", sources)}},
      // Without configurations there is only "default".
      {R"(<publications><artifact name="lib"/><artifact name="lib" type="src" conf="default"/></publications>)",
       {publicationEntry("default", sources), publicationEntry("default", lib)}},
      // An empty conf names the empty configuration, not "*".
      {R"(<configurations><conf name=""/><conf name="x"/></configurations>
          <publications><artifact name="lib" conf=""/></publications>)",
       {publicationEntry("", lib)}},
  };
  for (const auto& c : cases) {
    const auto project = parsedProject(descriptor(c.children));
    ASSERT_TRUE(project.isRight()) << project.left();
    EXPECT_EQ(platform::textOf(project.right().publications0()), platform::textOf(c.expected)) << c.children;
  }
}

TEST(IvyXmlTest, ReadsConfigurationsAsWritten) {
  const auto project = parsedProject(descriptor(R"(<configurations>
      <conf name="compile" extends="default, runtime"/><conf extends="x"/><conf name="compile"/>
    </configurations>)"));
  ASSERT_TRUE(project.isRight());
  // The later declaration of a name wins; a conf without a name is skipped.
  EXPECT_EQ(project.right().configurations(), (core::Project::ConfigurationMap{{Configuration::compile, {}}}));
  const auto node =
      core::xml::xmlParseDom(R"(<configurations><conf name="compile" extends="default, runtime"/></configurations>)");
  EXPECT_EQ(IvyXml::configurations(*node.right()),
            (IvyXml::ConfigurationList{
                {Configuration::compile, {Configuration::defaultConfiguration, Configuration(" runtime")}}}));
}

TEST(IvyXmlTest, ReadsInfoExtrasDescriptionLicencesAndDate) {
  const auto project = parsedProject(R"(<ivy-module xmlns:e="http://ant.apache.org/ivy/extra" xmlns:o="urn:other">
    <info organisation="o" module="m" revision="1" e:info.x="1" e:infox="2" o:plain="3" homepage="ignored"
          publication="20240102030405">
      <description homepage="https://example.org/">
         A library
      </description>
      <license name="MIT" url="https://mit"/><license url="https://nameless"/><license name="Other"/>
    </info></ivy-module>)");
  ASSERT_TRUE(project.isRight()) << project.left();
  EXPECT_EQ(project.right().module()->attributes(), (core::Module::AttributeMap{{"infox", "2"}}));
  EXPECT_EQ(project.right().properties(), (std::vector<core::Project::Property>{{"info.x", "1"}}));
  EXPECT_EQ(project.right().info(),
            core::Info::apply("A library", "https://example.org/", {{"MIT", "https://mit"}, {"Other", std::nullopt}},
                              {}, util::DateTime{2024, 1, 2, 3, 4, 5}, std::nullopt));

  const auto undated = parsedProject(descriptor("", R"(publication="2024-01-02")"));
  ASSERT_TRUE(undated.isRight());
  EXPECT_EQ(undated.right().info(), core::Info::empty());
}

TEST(IvyXmlTest, DescriptorOverridesGoOntoEveryDependency) {
  const auto project = parsedProject(descriptor(R"(<dependencies>
      <dependency org="a" name="b" rev="1" conf="compile"/>
      <override org="x" module="y" rev="1.0"/><override org="x" name="y" rev="2.0"/><override rev=""/>
    </dependencies>)"));
  ASSERT_TRUE(project.isRight());
  EXPECT_TRUE(project.right().overrides().isEmpty());
  ASSERT_EQ(project.right().dependencies0().size(), 1u);
  const core::Overrides expected = core::Overrides::apply(
      {{core::DependencyManagement::Key(core::Organization("x"), core::ModuleName("y"), core::Type::jar, {}),
        core::DependencyManagement::Values(Configuration::empty, version::VersionConstraint::apply("2.0"),
                                           core::MinimizedExclusions::zero(), false)}});
  EXPECT_EQ(project.right().dependencies0()[0].second->overrides(), expected);
}

TEST(IvyXmlTest, DescriptorExclusionsApplyByMappedConfiguration) {
  const auto project = parsedProject(descriptor(R"(<dependencies>
      <dependency org="a" name="kept" rev="1" conf="compile->default;test->default"/>
      <dependency org="a" name="dropped" rev="1" conf="compile->default;test->default"/>
      <exclude org="a" module="dropped" conf="compile"/>
      <exclude org="z" conf="test"/>
    </dependencies>)"));
  ASSERT_TRUE(project.isRight());
  std::vector<std::string> seen;
  for (const auto& [variant, dependency] : project.right().dependencies0()) {
    seen.push_back(variant.asConfiguration()->value() + " " + dependency->module()->name().value() + " " +
                   dependency->minimizedExclusions().toString());
  }
  // The compile exclusion drops "dropped" from compile and goes onto every
  // dependency mapped from compile; the test one onto those from test.
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "compile kept MinimizedExclusions(ExcludeSpecific(Set(), Set(), Set((Organization(a),"
                      "ModuleName(dropped)))))",
                      "test kept MinimizedExclusions(ExcludeSpecific(Set(Organization(z)), Set(), Set()))",
                      "test dropped MinimizedExclusions(ExcludeSpecific(Set(Organization(z)), Set(), Set()))",
                  }));
}

}  // namespace
}  // namespace dirizada::ivy
