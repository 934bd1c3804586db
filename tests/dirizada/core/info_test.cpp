/*
 * Checks the value type that describes a project: how its factory turns licence pairs into licence
 * records, and how equality, text and hash follow from its fields. The order of list elements
 * counts in both equality and hash.
 */
#include "dirizada/core/info.h"

#include <gtest/gtest.h>

namespace dirizada::core {
namespace {

using util::DateTime;

// The two samples differ in every field, and swapping them in a list is enough to make two
// otherwise equal values unequal.
const Info::Developer first{"dev1", "First Developer", "dev1-page"};
const Info::Developer second{"dev2", "Second Developer", "dev2-page"};

TEST(Info, LicencePairsBecomeLicences) {
  // The factory takes the licences third, while the brace form used further down has them last. A
  // pair carries just a name and an optional second text, so the other two fields of a licence
  // stay unset.
  const Info info =
      Info::apply("d", "h", {{"Apache-2.0", "https://a"}, {"MIT", std::nullopt}}, {}, std::nullopt, std::nullopt);
  ASSERT_EQ(info.licenseInfo.size(), 2u);
  EXPECT_EQ(info.licenseInfo[0], (Info::License{"Apache-2.0", "https://a", std::nullopt, std::nullopt}));
  EXPECT_EQ(info.licenseInfo[1], (Info::License{"MIT", std::nullopt, std::nullopt, std::nullopt}));
}

TEST(Info, Equality) {
  const Info forward{"d", "h", {first, second}, std::nullopt, std::nullopt, {}};
  const Info backward{"d", "h", {second, first}, std::nullopt, std::nullopt, {}};
  EXPECT_NE(forward, backward);
  // An absent text and an empty one are different values.
  EXPECT_NE((Info::License{"MIT", std::nullopt, std::nullopt, std::nullopt}),
            (Info::License{"MIT", "", std::nullopt, std::nullopt}));
  EXPECT_EQ(Info::empty(), (Info{"", "", {}, std::nullopt, std::nullopt, {}}));
}

TEST(Info, TextForms) {
  // Empty strings print as nothing between the commas, whereas absent optionals print as None.
  EXPECT_EQ(Info::empty().toString(), "Info(, , List(), None, None, List())");
  EXPECT_EQ(first.toString(), "Developer(dev1, First Developer, dev1-page)");
  EXPECT_EQ((Info::License{"MIT", "u", std::nullopt, "c"}).toString(), "License(MIT, Some(u), None, Some(c))");
  EXPECT_EQ((Info::Scm{"u", std::nullopt, std::nullopt}).toString(), "Scm(Some(u), None, None)");
  const Info full{"desc",
                  "home",
                  {first},
                  DateTime{2024, 1, 2, 3, 4, 5},
                  Info::Scm{std::nullopt, "c", std::nullopt},
                  {Info::License{"MIT", std::nullopt, std::nullopt, std::nullopt}}};
  EXPECT_EQ(full.toString(),
            "Info(desc, home, List(Developer(dev1, First Developer, dev1-page)), Some(DateTime(2024, 1, 2, 3, 4, 5)), "
            "Some(Scm(None, Some(c), None)), List(License(MIT, None, None, None)))");
}

TEST(Info, Hashes) {
  // The literal pins the number itself, so a change to how the hash is computed fails here even if
  // equal values still hash alike.
  EXPECT_EQ(first.hash(), 251567969);
  const Info forward{"d", "h", {first, second}, std::nullopt, std::nullopt, {}};
  EXPECT_EQ(forward.hash(), (Info{"d", "h", {first, second}, std::nullopt, std::nullopt, {}}).hash());
  EXPECT_NE(forward.hash(), (Info{"d", "h", {second, first}, std::nullopt, std::nullopt, {}}).hash());
}

}  // namespace
}  // namespace dirizada::core
