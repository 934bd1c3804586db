/*
 * Runs small POM texts through the event parser and checks the project that its collected state
 * assembles. The text goes to readPom, which returns a parser, and state().project() then gives
 * either an error text on the left or a project on the right. Tests of refusals keep that
 * two-sided result through projectOf, while tests of field values unwrap it through successOf.
 * Many expected values rest on coordinates supplying org.example, lib and 1.0 around the given
 * content, whereas project leaves the coordinates to the test itself.
 */
#include "dirizada/maven/pom_parser_state.h"

#include <gtest/gtest.h>

#include "dirizada/core/module.h"
#include "read_pom.h"

namespace dirizada::maven {
namespace {

using testing_support::coordinates;
using testing_support::project;
using testing_support::readPom;

util::Either<std::string, core::Project> projectOf(const std::string& xml) { return readPom(xml).state().project(); }

// Fatal gtest assertions can be used only in functions returning void, so a refusal is recorded
// with ADD_FAILURE and the error text becomes the failure message.
core::Project successOf(const std::string& xml) {
  auto result = projectOf(xml);
  if (result.isLeft()) ADD_FAILURE() << result.left();
  return result.right();
}

// The rows fix the order of the checks as well as their wording, so some documents have more than
// one fault. A project with just an artifactId lacks both organization and version, and the
// organization is the one reported. An empty parent groupId counts as no organization at all.
TEST(PomParserStateTest, RefusedPomsGiveTheFirstFailingCheck) {
  struct Case {
    std::string xml;
    std::string error;
  };
  const std::string a = "<artifactId>lib</artifactId>";
  // Left unclosed so that each row can put a version, an empty version or nothing before its own
  // closing parent tag.
  const std::string parent = "<parent><groupId>org.parent</groupId><artifactId>base</artifactId>";
  const Case cases[] = {
      {project(a + "<version>1.0</version>"), "No organization found"},
      {project(a), "No organization found"},
      {project("<groupId>a/b</groupId>" + a + "<version>1</version>"), "groupId a/b contains invalid '/'"},
      {project("<parent><groupId></groupId></parent>" + a + "<version>1</version>"), "No organization found"},
      {project("<groupId>g</groupId><version>1</version>"), "No artifactId found"},
      {project("<groupId>g</groupId><artifactId>a\\b</artifactId><version>1</version>"),
       "artifactId a\\b contains invalid '\\'"},
      {project("<groupId>g</groupId>" + a), "No version found"},
      {project("<groupId>g</groupId>" + a + "<version>1/0</version>"), "version 1/0 contains invalid '/'"},
      // The parent's version stands in for the missing own version and is checked as it.
      {project(parent + "<version>2/0</version></parent>" + a), "version 2/0 contains invalid '/'"},
      {project("<groupId>g</groupId><parent><groupId/><artifactId>base</artifactId></parent>" + a +
               "<version>1</version>"),
       "Parent organization missing"},
      {project(parent + "</parent>" + a + "<version>1</version>"), "No parent version found"},
      {project(parent + "<version/></parent>" + a + "<version>1</version>"), "No parent version found"},
      // The project's own coordinates are checked before the parent's version.
      {project(parent + "</parent>" + a), "No version found"},
      {coordinates("<distributionManagement><relocation><groupId>x/y</groupId></relocation></distributionManagement>"),
       "relocation groupId x/y contains invalid '/'"},
      {coordinates("<distributionManagement><relocation><artifactId>x\\y</artifactId></relocation>"
                   "</distributionManagement>"),
       "relocation artifactId x\\y contains invalid '\\'"},
      {coordinates("<distributionManagement><relocation><version>1/2</version></relocation></distributionManagement>"),
       "relocation version 1/2 contains invalid '/'"},
  };
  for (const auto& c : cases) {
    auto result = projectOf(c.xml);
    // A fatal check, because the left side is read next. It ends the whole test, so the rows after
    // a wrongly accepted document do not run; the streamed XML tells which row it was.
    ASSERT_TRUE(result.isLeft()) << c.xml;
    EXPECT_EQ(result.left(), c.error) << c.xml;
  }
}

// The project states just its artifactId, so organization and version are both taken from the
// parent. Using the parent as a fallback does not consume it: the same 3.1 appears as the
// project's version and again as the second half of the parent pair.
TEST(PomParserStateTest, CoordinatesComeFromTheParentWhenMissing) {
  auto p =
      successOf(project("<parent><groupId>org.parent</groupId><artifactId>base</artifactId>"
                        "<version>3.1</version></parent><artifactId>lib</artifactId>"));
  EXPECT_EQ(p.module()->organization().value(), "org.parent");
  EXPECT_EQ(p.module()->name().value(), "lib");
  EXPECT_TRUE(p.module()->attributes().empty());
  EXPECT_EQ(p.version0(), version::Version("3.1"));
  ASSERT_TRUE(p.parent0());
  EXPECT_EQ(p.parent0()->first, core::Module::apply(core::Organization("org.parent"), core::ModuleName("base")));
  EXPECT_EQ(p.parent0()->second, version::Version("3.1"));
}

// With its own coordinates present, the project does not need the parent's values, so a parent
// that lacks a groupId or artifactId, or has a forbidden character, costs just the parent link.
// This differs from the refusal cases above: an absent groupId is tolerated here, while an empty
// groupId element beside an artifactId is an error, and so is a parent with both names but no
// version.
TEST(PomParserStateTest, IncompleteOrRefusedParentsOnlyDropTheParent) {
  const std::string cases[] = {
      "",
      "<parent><groupId>org.parent</groupId></parent>",
      "<parent><artifactId>base</artifactId><version>1</version></parent>",
      "<parent><groupId>a/b</groupId><artifactId>base</artifactId><version>1</version></parent>",
      "<parent><groupId>org.parent</groupId><artifactId>base</artifactId><version>1/0</version></parent>",
  };
  // The empty first row is the baseline: no parent element gives the same unset parent as a broken
  // one.
  for (const auto& parent : cases) {
    auto p = successOf(coordinates(parent));
    EXPECT_FALSE(p.parent0()) << parent;
  }
}

// A relocation may name just the parts that change, and each row gives one of them. The rest is
// filled from the project's own coordinates: with only org.moved given, the dependency becomes
// org.moved, lib, 1.0.
TEST(PomParserStateTest, RelocationBecomesTheFirstDependency) {
  struct Case {
    std::string relocation;
    std::string organization;
    std::string name;
    version::VersionConstraint constraint;
  };
  // The constraint is built in two ways. A version written in the relocation is parsed as a
  // constraint text, while the project's own version 1.0 is converted from a version value.
  const Case cases[] = {
      {"<version>2.0</version>", "org.example", "lib", version::VersionConstraint::apply("2.0")},
      {"<groupId>org.moved</groupId>", "org.moved", "lib",
       version::VersionConstraint::fromVersion(version::Version("1.0"))},
      {"<artifactId>renamed</artifactId>", "org.example", "renamed",
       version::VersionConstraint::fromVersion(version::Version("1.0"))},
  };
  for (const auto& c : cases) {
    // The ordinary dependency e is there to prove the order: the relocation must come before it
    // although both are in one list, and must not replace it.
    auto p = successOf(coordinates("<distributionManagement><relocation>" + c.relocation +
                                   "</relocation></distributionManagement>"
                                   "<dependencies><dependency><groupId>d</groupId><artifactId>e</artifactId>"
                                   "</dependency></dependencies>"));
    EXPECT_TRUE(p.relocated()) << c.relocation;
    // Fatal, since front and back on an empty vector are undefined.
    ASSERT_EQ(p.dependencies0().size(), 2u) << c.relocation;
    const auto& [variant, dependency] = p.dependencies0().front();
    EXPECT_EQ(variant, core::Variant::emptyConfiguration());
    EXPECT_EQ(dependency->module()->organization().value(), c.organization) << c.relocation;
    EXPECT_EQ(dependency->module()->name().value(), c.name) << c.relocation;
    EXPECT_EQ(dependency->versionConstraint(), c.constraint) << c.relocation;
    EXPECT_EQ(dependency->variantSelector(), core::VariantSelector::emptyConfiguration());
    EXPECT_TRUE(dependency->minimizedExclusions().isEmpty());
    EXPECT_FALSE(dependency->optional());
    EXPECT_TRUE(dependency->transitive());
    EXPECT_EQ(p.dependencies0().back().second->module()->name().value(), "e");
  }
}

// Covers packaging, properties and managed dependencies in one document, then checks that the
// fields with no source in it come out empty or unset rather than with leftover or invented
// values.
TEST(PomParserStateTest, PlainPomAssemblesEveryField) {
  auto p = successOf(
      coordinates("<packaging>bundle</packaging>"
                  "<properties><a>1</a><a>2</a></properties>"
                  "<dependencyManagement><dependencies><dependency><groupId>b</groupId><artifactId>bom</artifactId>"
                  "<version>5</version><scope>import</scope><type>pom</type></dependency></dependencies>"
                  "</dependencyManagement>"));
  EXPECT_FALSE(p.relocated());
  EXPECT_TRUE(p.dependencies0().empty());
  EXPECT_TRUE(p.configurations().empty());
  // Project properties form a list, so the repeated key a keeps both values in document order.
  // Profile properties are a map instead, where the later value wins.
  std::vector<core::Project::Property> properties{{"a", "1"}, {"a", "2"}};
  EXPECT_EQ(p.properties(), properties);
  ASSERT_EQ(p.dependencyManagement0().size(), 1u);
  // The import scope is carried as the configuration of the entry. The managed dependency itself
  // stays in the list as one plain entry and is not expanded.
  EXPECT_EQ(p.dependencyManagement0()[0].first,
            core::Variant(core::Variant::Configuration{core::Configuration("import")}));
  EXPECT_EQ(p.packagingOpt(), core::Type("bundle"));
  EXPECT_FALSE(p.versions());
  EXPECT_FALSE(p.snapshotVersioning());
  EXPECT_FALSE(p.actualVersionOpt0());
  EXPECT_TRUE(p.publications0().empty());
  EXPECT_EQ(p.info(), core::Info{});
  EXPECT_EQ(p.overrides(), core::Overrides::empty());
  EXPECT_TRUE(p.variants().empty());
  EXPECT_TRUE(p.variantPublications().empty());
}

// Combines an XML declaration, a comment before the root, a default namespace, an entity and a
// CDATA section. The default namespace adds no prefix to the element names, so they still match.
// The parent supplies the organization, but the project's own 1.2.3 wins over the parent's 7.
TEST(PomParserStateTest, RealisticPomWithNamespacesCommentsAndCdata) {
  auto p = successOf(R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- a comment before the root -->
<project xmlns="http://maven.apache.org/POM/4.0.0"
         xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
  <modelVersion>4.0.0</modelVersion>
  <parent>
    <groupId>org.example</groupId>
    <artifactId>parent</artifactId>
    <version>7</version>
  </parent>
  <artifactId>lib</artifactId>
  <version>1.2.3</version>
  <description> Caf&eacute; <![CDATA[<lib>]]> </description>
  <properties>
    <!-- ignored -->
    <lib.version>${project.version}</lib.version>
  </properties>
  <dependencies>
    <dependency>
      <groupId>${project.groupId}</groupId>
      <artifactId>core</artifactId>
      <version>${lib.version}</version>
    </dependency>
  </dependencies>
</project>)");
  EXPECT_EQ(p.module()->organization().value(), "org.example");
  EXPECT_EQ(p.version0(), version::Version("1.2.3"));
  EXPECT_EQ(p.parent0()->first->name().value(), "parent");
  // The eacute entity is not among the five that XML predefines and the document declares none, so
  // the reader has to know it. Plain text, entity and CDATA content are joined into one value, and
  // just the outer blanks are trimmed; the blank before the CDATA part stays.
  EXPECT_EQ(p.info().description, "Caf\u00e9 <lib>");
  std::vector<core::Project::Property> properties{{"lib.version", "${project.version}"}};
  EXPECT_EQ(p.properties(), properties);
  ASSERT_EQ(p.dependencies0().size(), 1u);
  // Placeholders pass through as written, even where the same document defines them, as it does
  // for lib.version. Replacing them is not part of reading.
  EXPECT_EQ(p.dependencies0()[0].second->module()->organization().value(), "${project.groupId}");
  EXPECT_EQ(p.dependencies0()[0].second->versionConstraint().asString(), "${lib.version}");
}

// One parser is kept and asked twice, so a project() that moved lists out of the state would give
// a poorer second result. The final size check looks at the state itself for the same reason.
TEST(PomParserStateTest, ProjectLeavesTheStateAsItWas) {
  auto parser = readPom(coordinates("<properties><k>v</k></properties>"));
  auto first = parser.state().project();
  auto second = parser.state().project();
  ASSERT_TRUE(first.isRight());
  EXPECT_EQ(first.right(), second.right());
  EXPECT_EQ(parser.state().properties.size(), 1u);
}

}  // namespace
}  // namespace dirizada::maven
