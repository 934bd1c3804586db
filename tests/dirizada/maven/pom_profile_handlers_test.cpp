/*
 * Checks how the event parser's handlers build profiles, their activation conditions, and the scm
 * and licence entries. The helpers wrap a fragment in ever larger elements, from activation to
 * profile to profiles, and read the whole document, so the handlers run in their real nesting.
 * Some tests read the profiles straight from the state, others go through project() to see that
 * the values also reach the finished project. A recurring concern is partial state: what one
 * element gathered must be gone before the next of its kind begins.
 */
#include <gtest/gtest.h>

#include "dirizada/maven/pom_handler_table.h"
#include "dirizada/version/version_parse.h"
#include "read_pom.h"

namespace dirizada::maven {
namespace {

using testing_support::coordinates;
using testing_support::readPom;

// Takes the profiles from the state without calling project(), so the checks made while assembling
// a project play no part. They are returned by value because the parser is a temporary.
std::vector<core::Profile> profilesOf(const std::string& profiles) {
  return readPom(coordinates("<profiles>" + profiles + "</profiles>")).state().profiles;
}

// The size check is not fatal, as the function returns a value. at(0) then throws on an empty
// list, where plain indexing would be undefined.
core::Profile onlyProfile(const std::string& content) {
  auto profiles = profilesOf("<profile>" + content + "</profile>");
  EXPECT_EQ(profiles.size(), 1u);
  return profiles.at(0);
}

core::Activation activationOf(const std::string& activation) {
  return onlyProfile("<activation>" + activation + "</activation>").activation;
}

TEST(PomProfileHandlersTest, ProfileWithoutChildrenIsEmpty) {
  auto profile = onlyProfile("");
  EXPECT_EQ(profile.id, "");
  EXPECT_FALSE(profile.activeByDefault);
  EXPECT_EQ(profile.activation, core::Activation::empty());
  EXPECT_TRUE(profile.dependencies.empty());
  EXPECT_TRUE(profile.dependencyManagement.empty());
  EXPECT_TRUE(profile.properties.empty());
}

// The text is trimmed before it is compared, so " true " counts, but letter case is not ignored.
// Any other text in these rows leaves the flag unset, which is distinct from false.
TEST(PomProfileHandlersTest, ActiveByDefaultTakesOnlyExactTexts) {
  const std::pair<const char*, std::optional<bool>> cases[] = {
      {"true", true}, {" true ", true}, {"false", false}, {"TRUE", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& [text, flag] : cases) {
    auto profile = onlyProfile(std::string("<activation><activeByDefault>") + text + "</activeByDefault></activation>");
    EXPECT_EQ(profile.activeByDefault, flag) << text;
  }
}

TEST(PomProfileHandlersTest, JdkConditionIsAnIntervalOrAVersionList) {
  using version::VersionParse;
  // A plain version becomes a list of one, a single range an interval, and a list of ranges goes
  // through the multi-range parser. The expected values come from those same parse functions, so
  // the rows fix which form is chosen and not how a range is read. Dereferencing the results
  // requires that these texts parse.
  const std::pair<const char*, std::optional<core::Activation::Jdk>> cases[] = {
      {"1.8", core::Activation::Jdk(std::vector{*VersionParse::version("1.8")})},
      {"[1.8,)", core::Activation::Jdk(*VersionParse::versionInterval("[1.8,)"))},
      {"[1.8,9),[11,)", core::Activation::Jdk(*VersionParse::multiVersionInterval("[1.8,9),[11,)"))},
      {"!1.8", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, jdk] : cases) {
    EXPECT_EQ(activationOf(std::string("<jdk>") + text + "</jdk>").jdk(), jdk) << text;
  }
  // An unusable later jdk element clears the condition an earlier one set.
  EXPECT_FALSE(activationOf("<jdk>1.8</jdk><jdk>!1.8</jdk>").jdk());
}

// A repeated child replaces the earlier value: after unix and then mac the family set holds mac
// alone, although a set could hold both.
TEST(PomProfileHandlersTest, OsConditionKeepsTheLastValueOfEachChild) {
  auto os = activationOf("<os><family>unix</family><family>mac</family><arch>amd64</arch></os>").os();
  EXPECT_EQ(os.families(), std::set<std::string>{"mac"});
  EXPECT_EQ(os.arch(), "amd64");
  auto onlyName = activationOf("<os><name>Linux</name></os>").os();
  // The constructor takes arch, families, name and version in this order, so just the name is set
  // here.
  EXPECT_EQ(onlyName, core::Activation::Os(std::nullopt, {}, "Linux", std::nullopt));
  auto version = activationOf("<os><version>5.1</version></os>").os();
  EXPECT_EQ(version.version(), "5.1");
}

// A leading exclamation mark is kept as part of the name or value and is not interpreted while
// reading. An empty value element gives an empty text, while a missing one leaves the value unset,
// and the two must stay distinct.
TEST(PomProfileHandlersTest, PropertyConditionsAreStoredAsWritten) {
  auto activation = activationOf(
      "<property><name>!skip</name></property>"
      "<property><name>env</name><value>!ci</value></property>"
      "<property><name>a</name><value></value></property>");
  std::vector<core::Activation::PropertyCondition> expected{{"!skip", std::nullopt}, {"env", "!ci"}, {"a", ""}};
  EXPECT_EQ(activation.properties(), expected);
}

// The second condition has no value element of its own, so a value kept from the first would turn
// b into a test for 1.
TEST(PomProfileHandlersTest, PropertyConditionValueDoesNotLeakIntoTheNext) {
  auto activation =
      activationOf("<property><name>a</name><value>1</value></property><property><name>b</name></property>");
  std::vector<core::Activation::PropertyCondition> expected{{"a", "1"}, {"b", std::nullopt}};
  EXPECT_EQ(activation.properties(), expected);
}

// As the tree reader does: a condition without a name tests nothing, and a
// trivially malformed profile must not make the whole module unresolvable.
TEST(PomProfileHandlersTest, PropertyConditionWithoutNameIsSkipped) {
  // Covers both ways to lack a name, an absent element and an empty one. Going through project()
  // shows that neither turns into an error, and the third condition shows that skipping does not
  // stop the reading.
  auto result = readPom(coordinates("<profiles><profile><activation>"
                                    "<property><value>v</value></property>"
                                    "<property><name/><value>v</value></property>"
                                    "<property><name>kept</name></property>"
                                    "</activation></profile></profiles>"))
                    .state()
                    .project();
  // The streamed message is evaluated only when the assertion fails, so left() is not called on a
  // successful result.
  ASSERT_TRUE(result.isRight()) << result.left();
  ASSERT_EQ(result.right().profiles().size(), 1u);
  std::vector<core::Activation::PropertyCondition> expected{{"kept", std::nullopt}};
  EXPECT_EQ(result.right().profiles()[0].activation.properties(), expected);
}

// Profile properties are a map, so the second k replaces the first. The value keeps its blanks,
// giving " two " rather than "two".
TEST(PomProfileHandlersTest, ProfilePropertiesLaterValueWinsAndBlanksStay) {
  auto profile = onlyProfile("<properties><k>one</k><k> two </k><other>x</other></properties>");
  std::map<std::string, std::string> expected{{"k", " two "}, {"other", "x"}};
  EXPECT_EQ(profile.properties, expected);
}

// The scope becomes the configuration paired with the dependency. The managed dependency has no
// scope and gets the empty configuration, not a default such as compile.
TEST(PomProfileHandlersTest, ProfileDependenciesCarryTheirScope) {
  auto profile = onlyProfile(
      "<dependencies><dependency><groupId>g</groupId><artifactId>a</artifactId><scope>test</scope>"
      "</dependency></dependencies>"
      "<dependencyManagement><dependencies><dependency><groupId>g</groupId><artifactId>m</artifactId>"
      "</dependency></dependencies></dependencyManagement>");
  ASSERT_EQ(profile.dependencies.size(), 1u);
  EXPECT_EQ(profile.dependencies[0].first, core::Configuration("test"));
  EXPECT_EQ(profile.dependencies[0].second->module()->name().value(), "a");
  ASSERT_EQ(profile.dependencyManagement.size(), 1u);
  EXPECT_EQ(profile.dependencyManagement[0].first, core::Configuration::empty);
  EXPECT_EQ(profile.dependencyManagement[0].second->module()->name().value(), "m");
}

// The first profile fills its flag, its conditions and its lists, while the second has just an id.
// Whatever was not reset between them would show up in the second profile.
TEST(PomProfileHandlersTest, NothingOfOneProfileReachesTheNext) {
  auto profiles = profilesOf(
      "<profile><id>first</id><activation><activeByDefault>true</activeByDefault><jdk>1.8</jdk>"
      "<os><family>unix</family><arch>x</arch><name>n</name><version>v</version></os>"
      "<property><name>p</name></property></activation>"
      "<dependencies><dependency><groupId>g</groupId><artifactId>a</artifactId></dependency></dependencies>"
      "<dependencyManagement><dependencies><dependency><groupId>g</groupId><artifactId>b</artifactId>"
      "</dependency></dependencies></dependencyManagement>"
      "<properties><k>v</k></properties></profile>"
      "<profile><id>second</id></profile>");
  ASSERT_EQ(profiles.size(), 2u);
  EXPECT_EQ(profiles[0].id, "first");
  EXPECT_EQ(profiles[0].dependencies.size(), 1u);
  EXPECT_EQ(profiles[0].activation.properties().size(), 1u);
  EXPECT_EQ(profiles[1].id, "second");
  EXPECT_FALSE(profiles[1].activeByDefault);
  EXPECT_EQ(profiles[1].activation, core::Activation::empty());
  EXPECT_TRUE(profiles[1].dependencies.empty());
  EXPECT_TRUE(profiles[1].dependencyManagement.empty());
  EXPECT_TRUE(profiles[1].properties.empty());
}

// A later scm element starts afresh instead of being merged: in the last row the connection c is
// gone although the second element does not mention it.
TEST(PomProfileHandlersTest, ScmEntryIsReplacedByALaterOne) {
  struct Case {
    std::string xml;
    core::Info::Scm scm;
  };
  // The values are url, connection and developer connection. An empty scm still gives an entry
  // with all three unset, and an empty url element gives an empty text.
  const Case cases[] = {
      {"<scm/>", {std::nullopt, std::nullopt, std::nullopt}},
      {"<scm><url/></scm>", {"", std::nullopt, std::nullopt}},
      {"<scm><url>u</url><connection>c</connection><developerConnection>d</developerConnection></scm>",
       {"u", "c", "d"}},
      {"<scm><url>u</url><connection>c</connection></scm><scm><url>v</url></scm>", {"v", std::nullopt, std::nullopt}},
  };
  for (const auto& c : cases) {
    auto result = readPom(coordinates(c.xml)).state().project();
    ASSERT_TRUE(result.isRight()) << c.xml;
    EXPECT_EQ(result.right().info().scm, c.scm) << c.xml;
  }
}

// Each licence is added with its own values, so B does not inherit the url ua. A missing name
// becomes an empty text, while the other parts stay unset. The project url follows the licence
// urls to show that elements with the same name are told apart by their path.
TEST(PomProfileHandlersTest, LicencesAreAppendedInDocumentOrder) {
  auto result = readPom(coordinates("<licenses>"
                                    "<license><name>A</name><url>ua</url><distribution>repo</distribution>"
                                    "<comments>c</comments></license>"
                                    "<license><name>B</name></license>"
                                    "<license><url>uc</url></license>"
                                    "</licenses><description>d</description><url>home</url>"))
                    .state()
                    .project();
  ASSERT_TRUE(result.isRight());
  const auto& info = result.right().info();
  std::vector<core::Info::License> expected{
      {"A", "ua", "repo", "c"},
      {"B", std::nullopt, std::nullopt, std::nullopt},
      {"", "uc", std::nullopt, std::nullopt},
  };
  EXPECT_EQ(info.licenseInfo, expected);
  EXPECT_EQ(info.description, "d");
  EXPECT_EQ(info.homePage, "home");
  EXPECT_FALSE(info.scm);
}

}  // namespace
}  // namespace dirizada::maven
