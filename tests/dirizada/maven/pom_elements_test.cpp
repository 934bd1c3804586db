/*
 * Checks the Pom functions that read single elements of a parsed POM: module coordinates,
 * dependencies with their exclusions, properties, packaging and version texts, and the step that
 * copies optional dependencies into a configuration. Most tests parse a small XML text, pass the
 * node to one function and compare the value or the exact error text. The tables also fix which
 * error wins when several apply and which fields are trimmed. The last test needs no XML and works
 * on a project built by hand.
 */
#include <gtest/gtest.h>

#include "dirizada/core/variant.h"
#include "dirizada/maven/pom.h"
#include "pom_test_support.h"

namespace dirizada::maven {
namespace {

using testing_support::errorOf;
using testing_support::parsed;

struct ModuleCase {
  std::string xml;
  // With nullopt a missing or invalid coordinate is reported as an error; with a value, that value
  // takes its place.
  std::optional<core::Organization> defaultOrganization;
  std::optional<core::ModuleName> defaultName;
  std::string expected;  // "org:name" or the error text
};

// Covers how a groupId and an artifactId become a module. Surrounding white space goes, so " g1 "
// gives "g1", and an empty groupId counts as missing. In "a\b/c" the "/" is the one reported
// although the backslash stands first, so the order of the two character checks matters. The
// organization is judged before the name, and of repeated elements the first counts.
TEST(PomModule, CoordinatesAreValidatedThenTrimmedAndDefaultsReplaceFailures) {
  // A default covers an invalid value as well as a missing one: "a/b" with the default "dflt"
  // gives "dflt:a". An empty default is still a default, hence ":a" rather than an error.
  const std::vector<ModuleCase> cases = {
      {"<d/>", std::nullopt, std::nullopt, "Organization not found"},
      {"<d><groupId>g</groupId></d>", std::nullopt, std::nullopt, "Name not found"},
      {"<d><groupId></groupId><artifactId>a</artifactId></d>", std::nullopt, std::nullopt, "Organization not found"},
      {"<d><groupId> g1 </groupId><artifactId>\n a </artifactId></d>", std::nullopt, std::nullopt, "g1:a"},
      {"<d><groupId>a/b</groupId><artifactId>a</artifactId></d>", std::nullopt, std::nullopt,
       "groupId a/b contains invalid '/'"},
      {"<d><groupId>a\\b/c</groupId><artifactId>a</artifactId></d>", std::nullopt, std::nullopt,
       "groupId a\\b/c contains invalid '/'"},
      {"<d><groupId>g</groupId><artifactId>x\\y</artifactId></d>", std::nullopt, std::nullopt,
       "artifactId x\\y contains invalid '\\'"},
      {"<d><groupId>a/b</groupId><artifactId>a</artifactId></d>", core::Organization("dflt"), std::nullopt, "dflt:a"},
      {"<d><artifactId>a</artifactId></d>", core::Organization(""), std::nullopt, ":a"},
      {"<d><groupId>g</groupId></d>", std::nullopt, core::ModuleName("*"), "g:*"},
      {"<d><groupId>g</groupId><artifactId>a/b</artifactId></d>", std::nullopt, core::ModuleName("*"), "g:*"},
      {"<d><groupId>first</groupId><groupId>second</groupId><artifactId>a</artifactId></d>", std::nullopt, std::nullopt,
       "first:a"},
  };
  for (const auto& c : cases) {
    auto result = Pom::module(*parsed(c.xml), c.defaultOrganization, c.defaultName);
    // Folds both outcomes into one string, so a table row can hold either an error or "org:name".
    std::string actual =
        result.isLeft() ? result.left() : result.right()->organization().value() + ":" + result.right()->name().value();
    EXPECT_EQ(actual, c.expected) << c.xml;
  }
}

struct DependencyCase {
  std::string children;
  std::string expected;  // the error text, or the dependency's text form with its configuration
};

// Flattens a dependency into one line so that a row compares all its fields at once. The
// configuration stands in brackets, which keeps stray spaces visible, as in "[ test]", and "
// optional" is added only when the flag is set.
std::string describe(const Pom::Result<Pom::DependencyEntry>& result) {
  if (result.isLeft()) return result.left();
  const auto& [configuration, dependency] = result.right();
  const auto& publication = *dependency->publication();
  std::string text = "[" + configuration.value() + "] " + dependency->module()->organization().value() + ":" +
                     dependency->module()->name().value() + ":" + dependency->versionConstraint().asString() +
                     " type=" + publication.type().value() + " classifier=" + publication.classifier().value() +
                     (dependency->optional() ? " optional" : "");
  return text;
}

// Absent fields give empty texts, not errors, while bad coordinates or versions fail. The version
// is trimmed, but scope and optional are taken as written, so " test" keeps its space and " true"
// does not count as true.
TEST(PomDependency, ReadsFieldsWithTheirDefaultsAndFailuresInOrder) {
  const std::string ga = "<groupId>g</groupId><artifactId>a</artifactId>";
  // In the last row both the version "1/0" and the exclusion without a groupId are faulty. The
  // exclusion's error is the one expected, so reading the version ahead of the exclusions would
  // change the result.
  const std::vector<DependencyCase> cases = {
      {"", "Organization not found"},
      {"<groupId>g</groupId>", "Name not found"},
      {ga, "[] g:a: type= classifier="},
      {ga + "<version> 1.0 </version>", "[] g:a:1.0 type= classifier="},
      {ga + "<version>1.0/2</version>", "version 1.0/2 contains invalid '/'"},
      {ga + "<version>1</version><version>2</version>", "[] g:a:1 type= classifier="},
      {ga + "<scope>test</scope><type>test-jar</type><classifier>tests</classifier>",
       "[test] g:a: type=test-jar classifier=tests"},
      {ga + "<scope> test</scope>", "[ test] g:a: type= classifier="},
      {ga + "<scope></scope>", "[] g:a: type= classifier="},
      {ga + "<optional>true</optional>", "[] g:a: type= classifier= optional"},
      {ga + "<optional>TRUE</optional>", "[] g:a: type= classifier="},
      {ga + "<optional> true</optional>", "[] g:a: type= classifier="},
      {ga + "<optional>yes</optional>", "[] g:a: type= classifier="},
      {ga + "<exclusions><exclusion><artifactId>x</artifactId></exclusion></exclusions>", "Organization not found"},
      {ga + "<version>1/0</version><exclusions><exclusion/></exclusions>", "Organization not found"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(describe(Pom::dependency(*parsed("<dependency>" + c.children + "</dependency>"))), c.expected)
        << c.children;
  }
}

// An exclusion whose artifactId is missing or invalid falls back to "*" and so covers the whole
// organization: the invalid name "a/b" under f excludes f:other too. The repeated h:k entry
// collapses into one.
TEST(PomDependency, ExclusionsDefaultTheirNameToEveryModuleAndCollapse) {
  auto result = Pom::dependency(
      *parsed("<dependency><groupId>g</groupId><artifactId>a</artifactId><exclusions>"
              "<exclusion><groupId>e</groupId></exclusion>"
              "<exclusion><groupId>f</groupId><artifactId>a/b</artifactId></exclusion>"
              "<exclusion><groupId>h</groupId><artifactId>k</artifactId></exclusion>"
              "<exclusion><groupId>h</groupId><artifactId>k</artifactId></exclusion>"
              "</exclusions><exclusions><exclusion><groupId>ignored</groupId></exclusion></exclusions></dependency>"));
  // The message is built only when the assertion fails, so left() is not called on a Right.
  ASSERT_TRUE(result.isRight()) << result.left();
  const auto& exclusions = result.right().second->minimizedExclusions();
  // apply answers whether a module may stay, so false means excluded.
  EXPECT_FALSE(exclusions.apply(core::Organization("e"), core::ModuleName("any")));
  EXPECT_FALSE(exclusions.apply(core::Organization("f"), core::ModuleName("other")));
  EXPECT_FALSE(exclusions.apply(core::Organization("h"), core::ModuleName("k")));
  EXPECT_TRUE(exclusions.apply(core::Organization("h"), core::ModuleName("other")));
  // Only the first exclusions element is read; the organization named in the second one stays
  // allowed.
  EXPECT_TRUE(exclusions.apply(core::Organization("ignored"), core::ModuleName("x")));
  EXPECT_EQ(exclusions, core::MinimizedExclusions::apply({{core::Organization("e"), core::ModuleName("*")},
                                                          {core::Organization("f"), core::ModuleName("*")},
                                                          {core::Organization("h"), core::ModuleName("k")}}));
}

// The text of nested elements is joined in document order and only the outer ends are trimmed: "\n
// a b ", "c" and "d " become "a b cd".
TEST(PomProperty, GivesTheTrimmedWholeTextOfAnElementAndRefusesOtherNodes) {
  auto property = Pom::property(*parsed("<p>\n a b <q>c</q>d </p>"));
  ASSERT_TRUE(property.isRight());
  EXPECT_EQ(property.right(), Pom::Property("p", "a b cd"));

  // The single space matters: it gives the root a text node ahead of the comment, and so the two
  // kinds of non-element child that must be refused.
  auto root = parsed("<properties> <!--note--></properties>");
  auto children = root->children();
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(errorOf(Pom::property(*children[0])), "Can't parse property " + children[0]->toString());
  EXPECT_EQ(errorOf(Pom::property(*children[1])), "Can't parse property " + children[1]->toString());
}

// An empty packaging element counts as absent, yet " bundle" keeps its space. textOrEmpty does not
// trim either, whereas the two version readers do, so " [1,2) " becomes "[1,2)".
TEST(PomPackagingAndText, MissingChildrenGiveNothingOrTheEmptyText) {
  EXPECT_EQ(Pom::packagingOpt(*parsed("<project/>")), std::nullopt);
  EXPECT_EQ(Pom::packagingOpt(*parsed("<project><packaging/></project>")), std::nullopt);
  EXPECT_EQ(Pom::packagingOpt(*parsed("<project><packaging> bundle</packaging></project>")), core::Type(" bundle"));
  EXPECT_EQ(Pom::textOrEmpty("classifier", "Classifier", *parsed("<e/>")), "");
  EXPECT_EQ(Pom::textOrEmpty("classifier", "Classifier", *parsed("<e><classifier> c </classifier></e>")), " c ");
  EXPECT_EQ(Pom::readVersion(*parsed("<e/>")).repr(), "");
  EXPECT_EQ(Pom::readVersion(*parsed("<e><version> 1.0 </version></e>")).repr(), "1.0");
  EXPECT_EQ(Pom::readVersionConstraint(*parsed("<e><version> [1,2) </version></e>")).asString(), "[1,2)");
}

// Only the name and the optional flag vary, so an expected copy can be built by calling this again
// with the flag turned off.
std::shared_ptr<const core::Dependency> dep(std::string name, bool optional) {
  return core::Dependency::apply(core::Module::apply(core::Organization("g"), core::ModuleName(std::move(name))),
                                 version::VersionConstraint::apply("1.0"), core::VariantSelector::emptyConfiguration(),
                                 {}, core::Attributes::empty, optional, true);
}

core::Variant configurationVariant(std::string name) {
  return core::Variant(core::Variant::Configuration{core::Configuration(std::move(name))});
}

// An entry is copied only if it is optional and its configuration is among the sources. That holds
// for d1 under "" and d5 under "default"; d2 sits in "compile", which is no source, d3 is not
// optional, and d4 has an attributes variant instead of a configuration.
TEST(PomOptionalDependencies, CopiesOptionalSourceEntriesIntoTheTargetConfiguration) {
  core::Project::Fields fields;
  fields.module = core::Module::apply(core::Organization("g"), core::ModuleName("p"));
  fields.dependencies0 = {{configurationVariant(""), dep("d1", true)},
                          {configurationVariant("compile"), dep("d2", true)},
                          {configurationVariant(""), dep("d3", false)},
                          {core::Variant(core::Variant::Attributes{"apiElements"}), dep("d4", true)},
                          {configurationVariant("default"), dep("d5", true)}};
  fields.configurations = {{core::Configuration("optional"), {core::Configuration("compile")}}};
  const std::set<core::Configuration> sources = {core::Configuration(""), core::Configuration("default")};
  core::Project result =
      Pom::addOptionalDependenciesInConfig(core::Project(fields), sources, core::Configuration("optional"));

  // The originals stay in place and the copies follow in source order. The copies are no longer
  // optional, because being in the target configuration now expresses that.
  std::vector<core::Project::Entry> expected = fields.dependencies0;
  expected.emplace_back(configurationVariant("optional"), dep("d1", false));
  expected.emplace_back(configurationVariant("optional"), dep("d5", false));
  EXPECT_EQ(result.dependencies0(), expected);
  // The target comes to extend the sources, after what it already listed. The empty configuration
  // is a source of entries but is not added to this list.
  EXPECT_EQ(result.configurations().at(core::Configuration("optional")),
            (std::vector<core::Configuration>{core::Configuration("compile"), core::Configuration("default")}));

  // Applied again, "default" is not listed twice; a missing target entry is added.
  EXPECT_EQ(Pom::addOptionalDependenciesInConfig(result, sources, core::Configuration("optional"))
                .configurations()
                .at(core::Configuration("optional"))
                .size(),
            2u);
  fields.configurations = {};
  EXPECT_EQ(Pom::addOptionalDependenciesInConfig(core::Project(fields), sources, core::Configuration("optional"))
                .configurations()
                .at(core::Configuration("optional")),
            std::vector<core::Configuration>{core::Configuration("default")});
}

}  // namespace
}  // namespace dirizada::maven
