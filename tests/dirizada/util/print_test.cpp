#include "dirizada/util/print.h"

#include <gtest/gtest.h>

#include "dirizada/version/version_parse.h"

namespace dirizada::util {
namespace {

using version::Version;
using version::VersionConstraint;

TEST(CompatibleVersions, RangeOrFirstTwoPartsOfThePreferredVersion) {
  struct Case {
    std::string constraint;
    std::string version;
    bool fits;
  };
  const std::vector<Case> cases{
      {"[1.0,2.0)", "1.5", true}, {"[1.0,2.0)", "2.0", false}, {"2.13.1", "2.13.8", true}, {"2.13.1", "2.12.1", false},
      {"1", "1.0", false},        {"1.2", "1.2.5", true},      {"1.2-M1", "1.2.0", false}, {"1.2.", "1.2", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Print::compatibleVersions(VersionConstraint::apply(c.constraint), Version(c.version)), c.fits)
        << c.constraint << " / " << c.version;
  }
}

TEST(CompatibleVersions, NoRangeAndNoPreferredVersionFitsNothing) {
  const VersionConstraint latest = VersionConstraint::apply("latest.release");
  ASSERT_EQ(latest.interval(), version::VersionInterval::unbounded());
  ASSERT_FALSE(latest.preferred());
  EXPECT_FALSE(Print::compatibleVersions(latest, Version("1.0")));
}

TEST(PrintColors, TheTwoInstances) {
  EXPECT_EQ(Print::Colors::coloured().toString(), "Colors(\x1b[31m, \x1b[33m, \x1b[0m)");
  EXPECT_EQ(Print::Colors::plain(), (Print::Colors{"", "", ""}));
}

}  // namespace
}  // namespace dirizada::util
