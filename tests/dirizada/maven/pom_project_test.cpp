/*
 * Builds small project documents from string fragments, runs them through Pom::project and
 * compares the resulting core::Project, or the error text, with expected values. A test writes
 * just the children of the project element: read wraps and parses them, and projectOf also unwraps
 * the value, throwing when the read failed. The shared fragments use different values for the
 * project (g, a, 1.0) and its parent (pg, pa, 2.0), so an assertion shows which of the two a field
 * was taken from.
 */
#include <gtest/gtest.h>

#include "dirizada/core/variant.h"
#include "dirizada/core/variant_selector.h"
#include "dirizada/maven/pom.h"
#include "pom_test_support.h"

namespace dirizada::maven {
namespace {

using testing_support::errorOf;
using testing_support::parsed;
using testing_support::valueOf;

// Hands back the result unopened so that failure tests can look at its error. Malformed XML throws
// inside parsed instead, so a typing mistake in a test document is not mistaken for an error of
// the reader.
Pom::Result<core::Project> read(const std::string& children) {
  return Pom::project(*parsed("<project>" + children + "</project>"));
}

core::Project projectOf(const std::string& children) { return valueOf(read(children)); }

// Enough for a project to be read without a parent. Cases about a missing or invalid coordinate
// spell out their own elements instead.
const std::string kCoordinates = "<groupId>g</groupId><artifactId>a</artifactId><version>1.0</version>";
const std::string kParent = "<parent><groupId>pg</groupId><artifactId>pa</artifactId><version>2.0</version></parent>";

std::string dependencies(const std::string& entries) { return "<dependencies>" + entries + "</dependencies>"; }

// Several inputs are broken in more than one way, and the expected text then pins which check runs
// first. With no project version and an empty dependency, the dependency is reported, so
// dependencies are read before the version is required. With no organization and a broken profile,
// the organization is reported. A blank parent group gives "Parent organization missing" when the
// parent has a version, but "Parent version missing" when it has none.
TEST(PomProject, FailuresComeInTheirFixedOrder) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "Name not found"},
      {"<artifactId>a</artifactId>", "No organization found"},
      {"<groupId>g</groupId><artifactId>a</artifactId>", "No version found"},
      {"<groupId>g</groupId><artifactId>a/b</artifactId>", "artifactId a/b contains invalid '/'"},
      {"<groupId>g</groupId>" + kParent, "Name not found"},
      {"<groupId>a/b</groupId><artifactId>a</artifactId><version>1</version>", "No organization found"},
      {kCoordinates + "<parent><artifactId>pa</artifactId><version>2</version></parent>", "Organization not found"},
      {kCoordinates + "<parent><groupId>pg</groupId><version>2</version></parent>", "Name not found"},
      {kCoordinates + "<parent><groupId>p/g</groupId><artifactId>pa</artifactId></parent>",
       "groupId p/g contains invalid '/'"},
      {kCoordinates + "<parent><groupId>  </groupId><artifactId>pa</artifactId><version>2</version></parent>",
       "Parent organization missing"},
      {"<artifactId>a</artifactId><version>1</version>"
       "<parent><groupId>  </groupId><artifactId>pa</artifactId><version>2</version></parent>",
       "No organization found"},
      {kCoordinates + "<parent><groupId>pg</groupId><artifactId>pa</artifactId></parent>", "Parent version missing"},
      {"<groupId>g</groupId><artifactId>a</artifactId><parent><groupId>pg</groupId><artifactId>pa</artifactId></"
       "parent>",
       "No version found"},
      {kCoordinates + "<parent><groupId> </groupId><artifactId>pa</artifactId></parent>", "Parent version missing"},
      {"<groupId>g</groupId><artifactId>a</artifactId>" + dependencies("<dependency/>"), "Organization not found"},
      {kCoordinates + "<dependencyManagement>" + dependencies("<dependency><groupId>g</groupId></dependency>") +
           "</dependencyManagement>",
       "Name not found"},
      {kCoordinates + "<profiles><profile>" + dependencies("<dependency/>") + "</profile></profiles>",
       "Organization not found"},
      {"<artifactId>a</artifactId><profiles><profile>" + dependencies("<dependency/>") + "</profile></profiles>",
       "No organization found"},
  };
  // The document is added to the failure message because the cases share this one assertion, and
  // several of them expect the same text.
  for (const auto& [xml, expected] : cases) EXPECT_EQ(errorOf(read(xml)), expected) << xml;
}

// The project names just its artifact, so pg and 2.0 have to come from the parent. The second
// parent element, with group x, must have no effect: the first one is used.
TEST(PomProject, TakesOrganizationAndVersionFromTheParent) {
  core::Project project = projectOf("<artifactId>a</artifactId>" + kParent + "<parent><groupId>x</groupId></parent>");
  EXPECT_EQ(project.module(), core::Module::apply(core::Organization("pg"), core::ModuleName("a")));
  EXPECT_EQ(project.version0().repr(), "2.0");
  ASSERT_TRUE(project.parent0());
  EXPECT_EQ(project.parent0()->first, core::Module::apply(core::Organization("pg"), core::ModuleName("pa")));
  EXPECT_EQ(project.parent0()->second.repr(), "2.0");

  // An own groupId that cannot be an organization counts as absent, so the parent's pg is used.
  // Without a parent the same groupId ends in "No organization found", as the failure cases show.
  core::Project invalidOwn = projectOf("<groupId>a/b</groupId><artifactId>a</artifactId>" + kParent);
  EXPECT_EQ(invalidOwn.module()->organization().value(), "pg");
}

// The parent fragment is present here too, so this also shows that own values take precedence over
// pg and 2.0. A slash is accepted in the project's version, although it is an error in an
// artifactId.
TEST(PomProject, OwnCoordinatesWinAndVersionsAreTrimmedButNotValidated) {
  core::Project project =
      projectOf("<groupId> g </groupId><artifactId>a</artifactId><version> 1.0 </version>" + kParent);
  EXPECT_EQ(project.module(), core::Module::apply(core::Organization("g"), core::ModuleName("a")));
  EXPECT_EQ(project.version0().repr(), "1.0");
  EXPECT_EQ(projectOf("<groupId>g</groupId><artifactId>a</artifactId><version>1/0</version>").version0().repr(), "1/0");
}

TEST(PomProject, AMinimalProjectHasDefaultsEverywhere) {
  core::Project project = projectOf(kCoordinates);
  // Sets the module and version and leaves the other fields at their defaults. Comparing whole
  // projects then catches a reader that fills in something the document never mentioned.
  core::Project::Fields expected;
  expected.module = core::Module::apply(core::Organization("g"), core::ModuleName("a"));
  expected.version0 = version::Version("1.0");
  EXPECT_EQ(project, core::Project(expected));
}

// Two decoys must be left out of the result: d3 in a second dependencies block, and d3 placed
// directly under dependencyManagement without a dependencies element around it.
TEST(PomProject, ReadsDependenciesUnderTheirScopeAndOnlyTheFirstBlocks) {
  const std::string d1 = "<dependency><groupId>g</groupId><artifactId>d1</artifactId><scope>test</scope></dependency>";
  const std::string d2 = "<dependency><groupId>g</groupId><artifactId>d2</artifactId></dependency>";
  const std::string d3 = "<dependency><groupId>g</groupId><artifactId>d3</artifactId></dependency>";
  core::Project project = projectOf(kCoordinates + dependencies(d1 + d2) + dependencies(d3) + "<dependencyManagement>" +
                                    d3 + dependencies(d2) + "</dependencyManagement>");
  const auto variant = [](const char* name) {
    return core::Variant(core::Variant::Configuration{core::Configuration(name)});
  };
  // The entries are keyed by scope, where d1 names test and d2 names none, and they stay in
  // document order. The dependency halves are produced by Pom::dependency itself, so this test
  // covers selection and keys, not how a single dependency is read.
  EXPECT_EQ(project.dependencies0(),
            (std::vector<core::Project::Entry>{{variant("test"), Pom::dependency(*parsed(d1)).right().second},
                                               {variant(""), Pom::dependency(*parsed(d2)).right().second}}));
  EXPECT_EQ(project.dependencyManagement0(),
            (std::vector<core::Project::Entry>{{variant(""), Pom::dependency(*parsed(d2)).right().second}}));
  EXPECT_FALSE(project.relocated());
}

// The repeated key a must survive as two entries around b, which is why properties are compared as
// a list of pairs: a map would lose both the repeat and the order. The comment node between them
// is skipped, " 2 " is trimmed to "2", and the second properties block is ignored.
TEST(PomProject, PropertiesKeepOrderAndRepeatsAndProfilesAreRead) {
  core::Project project =
      projectOf(kCoordinates +
                "<properties><a>1</a><!--c--><b> 2 </b><a>3</a></properties>"
                "<properties><z>ignored</z></properties>"
                "<profiles><profile><id>one</id></profile><profile><id>two</id></profile></profiles>"
                "<packaging>bundle</packaging>");
  EXPECT_EQ(project.properties(), (std::vector<core::Project::Property>{{"a", "1"}, {"b", "2"}, {"a", "3"}}));
  // Stops the test on a wrong size, since the next lines index into the list.
  ASSERT_EQ(project.profiles().size(), 2u);
  EXPECT_EQ(project.profiles()[0].id, "one");
  EXPECT_EQ(project.profiles()[1].id, "two");
  EXPECT_EQ(project.packagingOpt(), core::Type("bundle"));
}

TEST(PomProject, CarriesTheProjectInformation) {
  const std::string info =
      "<description>d</description><url>u</url>"
      "<developers><developer><id>i</id><name>n</name><url>w</url></developer></developers>";
  core::Project project = projectOf(kCoordinates + info);
  // The expected value is read from a document without coordinates, so it also shows that these do
  // not influence the information. The developer count below guards against both sides being
  // equally empty.
  EXPECT_EQ(project.info(), Pom::projectInfo(*parsed("<project>" + info + "</project>")));
  EXPECT_EQ(project.info().developers.size(), 1u);
}

// Builds the dependency that a relocation is expected to turn into. The version text is handed on
// as given, without trimming, which the " 2 " case depends on.
std::shared_ptr<const core::Dependency> relocationTo(const std::string& organization, const std::string& name,
                                                     const std::string& version) {
  return core::Dependency::apply(core::Module::apply(core::Organization(organization), core::ModuleName(name)),
                                 version::VersionConstraint::fromVersion(version::Version(version)),
                                 core::VariantSelector::emptyConfiguration(), {}, core::Attributes::empty, false, true);
}

// Coordinates that the relocation leaves out are taken from the project: an empty element yields
// g:a:1.0, and one with just an artifactId yields g:b:1.0. In the third case the second relocation
// is ignored, and the version is expected with its spaces, unlike the project's own version, which
// is trimmed.
TEST(PomProject, ARelocationElementLeadsTheDependenciesWithTheProjectAsDefault) {
  const std::string d = "<dependency><groupId>x</groupId><artifactId>y</artifactId></dependency>";
  const std::vector<std::pair<std::string, std::shared_ptr<const core::Dependency>>> cases = {
      {"<relocation/>", relocationTo("g", "a", "1.0")},
      {"<relocation><artifactId>b</artifactId></relocation>", relocationTo("g", "b", "1.0")},
      {"<relocation><groupId>n</groupId><artifactId>b</artifactId><version> 2 </version></relocation>"
       "<relocation><groupId>ignored</groupId></relocation>",
       relocationTo("n", "b", " 2 ")},
  };
  for (const auto& [relocation, expected] : cases) {
    core::Project project = projectOf(kCoordinates + "<distributionManagement>" + relocation +
                                      "</distributionManagement>" + dependencies(d));
    EXPECT_TRUE(project.relocated()) << relocation;
    // The relocation is added in front of the declared dependency and does not replace it, hence
    // two entries. Indexing below needs this to hold.
    ASSERT_EQ(project.dependencies0().size(), 2u) << relocation;
    EXPECT_EQ(project.dependencies0()[0], core::Project::Entry(core::Variant::emptyConfiguration(), expected))
        << relocation;
    // The constraint is compared as text as well, so the spaces in " 2 " have to match even if
    // equality of constraints should overlook them.
    EXPECT_EQ(project.dependencies0()[0].second->versionConstraint().asString(),
              expected->versionConstraint().asString());
  }
  // An empty distributionManagement is not a relocation, while an empty relocation element inside
  // it is one.
  EXPECT_FALSE(projectOf(kCoordinates + "<distributionManagement/>").relocated());
}

TEST(PomProject, RelocationCoordinatesTheModelCannotHoldAreReportedAsText) {
  EXPECT_EQ(errorOf(read(kCoordinates + "<distributionManagement><relocation><groupId>a/b</groupId></relocation>"
                                        "</distributionManagement>")),
            "groupId a/b contains invalid '/'");
  // The relocation is empty, so the version refused here is the project's own, passed on as a
  // default. The doubled backslash in the literals is a single character in the document and in
  // the message.
  EXPECT_EQ(errorOf(read("<groupId>g</groupId><artifactId>a</artifactId><version>1\\0</version>"
                         "<distributionManagement><relocation/></distributionManagement>")),
            "version 1\\0 contains invalid '\\'");
}

}  // namespace
}  // namespace dirizada::maven
