/*
 * Checks how Pom::projectInfo turns the descriptive elements of a project into a core::Info
 * record. Each case wraps its children in a project element through infoOf and compares single
 * fields or the whole record. Incomplete entries are dropped rather than reported, so no case
 * expects an error.
 */
#include <gtest/gtest.h>

#include "dirizada/maven/pom.h"
#include "pom_test_support.h"

namespace dirizada::maven {
namespace {

using testing_support::parsed;

core::Info infoOf(const std::string& children) {
  return Pom::projectInfo(*parsed("<project>" + children + "</project>"));
}

// Empty elements count the same as absent ones.
TEST(PomProjectInfo, AProjectWithoutInformationGivesTheEmptyRecord) {
  EXPECT_EQ(infoOf(""), core::Info::empty());
  EXPECT_EQ(infoOf("<description/><url/>"), core::Info::empty());
}

// The first description wins, and the text inside nested markup is kept while its tags go.
TEST(PomProjectInfo, DescriptionAndHomePageKeepTheirWholeUntrimmedText) {
  core::Info info = infoOf(
      "<description> a <b>bold</b> c </description><description>second</description>"
      "<url>\n https://example.test \n</url>");
  EXPECT_EQ(info.description, " a bold c ");
  EXPECT_EQ(info.homePage, "\n https://example.test \n");
  EXPECT_EQ(info.publication, std::nullopt);
}

// A missing or empty name drops the licence, but a missing URL does not. Distribution and comments
// are not carried over, and only the first licenses element is read.
TEST(PomProjectInfo, LicencesNeedANameAndKeepOnlyNameAndUrl) {
  core::Info info = infoOf(
      "<licenses>"
      "<license><url>only-url</url></license>"
      "<license><name/><url>empty-name</url></license>"
      "<license><name> Apache </name><url>u</url><distribution>repo</distribution><comments>c</comments></license>"
      "<license><name>MIT</name></license>"
      "</licenses><licenses><license><name>ignored</name></license></licenses>");
  EXPECT_EQ(info.licenseInfo, (std::vector<core::Info::License>{{" Apache ", "u", std::nullopt, std::nullopt},
                                                                {"MIT", std::nullopt, std::nullopt, std::nullopt}}));
}

// All three values must be present and not empty: developer 4 goes because of its empty url. The
// rest keep their order.
TEST(PomProjectInfo, DevelopersNeedIdNameAndUrl) {
  core::Info info = infoOf(
      "<developers>"
      "<developer><id>1</id><name>One</name><url>u1</url></developer>"
      "<developer><name>NoId</name><url>u</url></developer>"
      "<developer><id>3</id><url>u</url></developer>"
      "<developer><id>4</id><name>EmptyUrl</name><url/></developer>"
      "<developer><id>5</id><name>Five</name><url>u5</url></developer>"
      "</developers>");
  EXPECT_EQ(info.developers, (std::vector<core::Info::Developer>{{"1", "One", "u1"}, {"5", "Five", "u5"}}));
}

// One value that is not empty is enough, and the others stay nullopt. A second scm element is
// ignored.
TEST(PomProjectInfo, ScmIsPresentOnlyWithOneOfItsValues) {
  EXPECT_EQ(infoOf("<scm><url/><connection/></scm>").scm, std::nullopt);
  EXPECT_EQ(infoOf("<scm><connection>c</connection></scm>").scm, (core::Info::Scm{std::nullopt, "c", std::nullopt}));
  EXPECT_EQ(infoOf("<scm><url>u</url><connection>c</connection><developerConnection>d</developerConnection></scm>"
                   "<scm><url>ignored</url></scm>")
                .scm,
            (core::Info::Scm{"u", "c", "d"}));
}

}  // namespace
}  // namespace dirizada::maven
