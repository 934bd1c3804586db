/*
 * Checks the reading of profiles and activations from an already parsed XML tree. The fragment is
 * turned into an element by parsed and handed directly to Pom::profileActivation or Pom::profile,
 * without a surrounding project. The first gives a pair of default flag and conditions; the second
 * gives either an error text or a profile, which valueOf and errorOf unwrap. Some results differ
 * from those of the event parser on purpose of these expectations: here the first of several
 * elements often counts, and some texts are not trimmed.
 */
#include <gtest/gtest.h>

#include "dirizada/maven/pom.h"
#include "dirizada/version/version_parse.h"
#include "pom_test_support.h"

namespace dirizada::maven {
namespace {

using testing_support::errorOf;
using testing_support::parsed;
using testing_support::valueOf;

// Keeps just the conditions. The default flag is the other half of the pair and is tested on its
// own.
core::Activation activationOf(const std::string& children) {
  return Pom::profileActivation(*parsed("<activation>" + children + "</activation>")).second;
}

TEST(PomProfileActivation, AnEmptyElementEqualsTheEmptyActivation) {
  auto [flag, activation] = Pom::profileActivation(*parsed("<activation/>"));
  EXPECT_EQ(flag, std::nullopt);
  EXPECT_EQ(activation, core::Activation::empty());
  EXPECT_TRUE(activation.isEmpty());
}

// The text is compared untrimmed, so a leading blank leaves the flag unset, whereas the event
// parser accepts " true ". With two elements the first decides, and a later true does not override
// false.
TEST(PomProfileActivation, TheDefaultFlagIsExactlyTrueOrFalse) {
  const std::vector<std::pair<std::string, std::optional<bool>>> cases = {
      {"<activeByDefault>true</activeByDefault>", true},
      {"<activeByDefault>false</activeByDefault>", false},
      {"<activeByDefault>False</activeByDefault>", std::nullopt},
      {"<activeByDefault> true</activeByDefault>", std::nullopt},
      {"<activeByDefault>1</activeByDefault>", std::nullopt},
      {"<activeByDefault/>", std::nullopt},
      {"<activeByDefault>false</activeByDefault><activeByDefault>true</activeByDefault>", false},
  };
  for (const auto& [xml, expected] : cases) {
    EXPECT_EQ(Pom::profileActivation(*parsed("<activation>" + xml + "</activation>")).first, expected) << xml;
  }
}

// A condition needs a name that is present and not empty. Blanks and line breaks in both texts are
// kept, and the property inside os is ignored because just direct children of activation are read.
TEST(PomProfileActivation, PropertyConditionsNeedANameAndKeepTheirTexts) {
  core::Activation activation = activationOf(
      "<property><value>v</value></property>"
      "<property><name/><value>v</value></property>"
      "<property><name>!neg</name></property>"
      "<property><name>\n spaced \n</name><value> v </value></property>"
      "<os><property><name>nested</name></property></os>");
  EXPECT_EQ(activation.properties(),
            (std::vector<core::Activation::PropertyCondition>{{"!neg", std::nullopt}, {"\n spaced \n", " v "}}));
}

// Of two os elements the first is used, and of its families just unix. The event parser does the
// opposite with repeated families and keeps the last.
TEST(PomProfileActivation, TheFirstOsElementAndItsFirstFamilyCount) {
  core::Activation activation = activationOf(
      "<os><family>unix</family><family>mac</family><arch>amd64</arch><name>Linux</name><version>6</version></os>"
      "<os><name>ignored</name></os>");
  EXPECT_EQ(activation.os(), core::Activation::Os("amd64", {"unix"}, "Linux", "6"));
  EXPECT_EQ(activationOf("<os/>").os(), core::Activation::Os::empty());
}

TEST(PomProfileActivation, JdkTextsAreTriedAsIntervalThenRangeListThenVersion) {
  using Jdk = core::Activation::Jdk;
  const auto interval = [](std::string_view text) { return Jdk(*version::VersionParse::versionInterval(text)); };
  const auto versionList = [](std::string text) { return Jdk(std::vector<version::Version>{version::Version(text)}); };
  // The list of ranges ends up as one interval: (,1.6],[1.8,) gives [1.8,). Blanks matter
  // differently by form, since " 1.8 " is accepted as a version while a range with a leading blank
  // matches no form and leaves the condition unset.
  const std::vector<std::pair<std::string, std::optional<Jdk>>> cases = {
      {"<jdk>1.8</jdk>", versionList("1.8")},
      {"<jdk> 1.8 </jdk>", versionList("1.8")},
      {"<jdk>[1.8,)</jdk>", interval("[1.8,)")},
      {"<jdk>(,11]</jdk>", interval("(,11]")},
      {"<jdk>[1.8]</jdk>", interval("[1.8]")},
      {"<jdk>(,1.6],[1.8,)</jdk>", interval("[1.8,)")},
      {"<jdk> [1.8,)</jdk>", std::nullopt},
      {"<jdk>!1.8</jdk>", std::nullopt},
      {"<jdk/>", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [xml, expected] : cases) EXPECT_EQ(activationOf(xml).jdk(), expected) << xml;
}

core::Profile profileOf(const std::string& children) {
  return valueOf(Pom::profile(*parsed("<profile>" + children + "</profile>")));
}

TEST(PomProfile, AnEmptyProfileHasOnlyDefaults) {
  EXPECT_EQ(profileOf(""), (core::Profile{"", std::nullopt, core::Activation::empty(), {}, {}, {}}));
}

TEST(PomProfile, ReadsIdActivationDependenciesAndProperties) {
  const std::string dependency = "<dependency><groupId>g</groupId><artifactId>a</artifactId></dependency>";
  // The dependency appears in places that must not count: directly under the profile and twice in
  // a second dependencies element. Just the first dependencies element is read, so the result has
  // one entry and not four.
  core::Profile profile =
      profileOf("<id> p1 </id><activation><activeByDefault>true</activeByDefault></activation>" + dependency +
                "<dependencies>" + dependency + "</dependencies><dependencies>" + dependency + dependency +
                "</dependencies>"
                "<dependencyManagement><dependencies>" +
                dependency +
                "</dependencies></dependencyManagement>"
                "<properties><a>1</a> <a> 2 </a><b/></properties><properties><c>3</c></properties>");
  EXPECT_EQ(profile.id, " p1 ");
  EXPECT_EQ(profile.activeByDefault, true);
  ASSERT_EQ(profile.dependencies.size(), 1u);
  EXPECT_EQ(profile.dependencies[0], Pom::dependency(*parsed(dependency)).right());
  EXPECT_EQ(profile.dependencyManagement, profile.dependencies);
  // The second properties element is ignored, so c is missing. Within the first, the later a wins
  // and is trimmed to 2, while the id above keeps its blanks. The blank text between the elements
  // adds no entry.
  EXPECT_EQ(profile.properties, (std::map<std::string, std::string>{{"a", "2"}, {"b", ""}}));
  // A dependency placed directly under dependencyManagement is not found; it has to be inside a
  // nested dependencies element.
  EXPECT_EQ(profileOf("<dependencyManagement>" + dependency + "</dependencyManagement>").dependencyManagement.size(),
            0u);
}

// Reading stops at the first error, and dependencies come before managed ones. In the second row
// the managed dependency is empty and would report a missing organization, but the missing name in
// the ordinary list is met first. The third row shows that managed dependencies are checked too.
TEST(PomProfile, TheFirstBadDependencyIsTheResult) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"<properties><a>1</a></properties><dependencies><dependency><artifactId>a</artifactId></dependency>"
       "</dependencies>",
       "Organization not found"},
      {"<dependencies><dependency><groupId>g</groupId><artifactId>a</artifactId></dependency>"
       "<dependency><groupId>g</groupId></dependency></dependencies>"
       "<dependencyManagement><dependencies><dependency/></dependencies></dependencyManagement>",
       "Name not found"},
      {"<dependencyManagement><dependencies><dependency><groupId>g</groupId><artifactId>a</artifactId>"
       "<version>1\\0</version></dependency></dependencies></dependencyManagement>",
       "version 1\\0 contains invalid '\\'"},
  };
  for (const auto& [xml, expected] : cases) {
    EXPECT_EQ(errorOf(Pom::profile(*parsed("<profile>" + xml + "</profile>"))), expected) << xml;
  }
}

}  // namespace
}  // namespace dirizada::maven
