/*
 * Checks the readers that turn text into a version, a single interval, a list of intervals, a
 * prefix ending in a plus sign, or an eager constraint. The first four answer with an empty
 * optional when the text does not fit their form. The eager constraint tries such forms in turn
 * and still yields a constraint when none fits, by keeping the raw text as its preferred version.
 * Most expectations are compared as debug text, which exposes both the spelling of the bounds and
 * the flags.
 */
#include "dirizada/version/version_parse.h"

#include <gtest/gtest.h>

namespace dirizada::version {
namespace {

std::optional<Version> v(const char* text) { return Version(text); }
constexpr std::nullopt_t none = std::nullopt;

// Gives a missing interval a printable form too, so one string comparison covers success and
// failure and prints readable differences.
std::string shown(const std::optional<VersionInterval>& interval) { return interval ? interval->toString() : "none"; }

TEST(VersionParse, VersionTrimsAndChecksCharacters) {
  struct Case {
    std::string text;
    std::optional<std::string> repr;
  };
  // White space around the text is trimmed before the characters are checked, so blank text fails
  // like empty text, while a space inside is refused. Letters and digits outside ASCII pass and
  // keep their spelling.
  const Case cases[] = {
      {"  1.0  ", "1.0"},
      {"\t1.0\n", "1.0"},
      {"", none},
      {"   ", none},
      {"1.0 beta", none},
      {"1,0", none},
      {"1.0/2", none},
      {"1.0~1", none},
      {"1.0_rc-2+build.5", "1.0_rc-2+build.5"},
      {"1.0-\xCE\xB2\xCE\xB5\xCF\x84\xCE\xB1", "1.0-\xCE\xB2\xCE\xB5\xCF\x84\xCE\xB1"},  // Greek letters
      {"1.\xD9\xA3", "1.\xD9\xA3"},                                                      // Arabic-Indic three
      {"1.0-\xF0\x9D\x90\x80", none},  // a letter outside the BMP is two surrogate units
      {"1.0-\xFF", none},              // not UTF-8
  };
  for (const Case& c : cases) {
    const std::optional<Version> version = VersionParse::version(c.text);
    // The explicit optional gives both arms of the conditional a common type; a plain string and
    // none have no such type.
    EXPECT_EQ(version ? std::optional<std::string>(version->repr()) : none, c.repr) << c.text;
  }
}

TEST(VersionParse, VersionInterval) {
  struct Case {
    const char* text;
    std::optional<VersionInterval> interval;
  };
  // Reading does not check validity: [2.0,1.0] and [,] come back as written. A bound that counts
  // as zero is treated as absent. On the lower side this also clears the flag, so [0,1.0) becomes
  // (,1.0), while an upper zero keeps its flag, so [1.0,0] has no upper bound but stays marked
  // inclusive. A bound may be left out entirely but may not be blank, and the one-point form needs
  // square brackets on both sides.
  const Case cases[] = {
      {"[1.0,2.0)", VersionInterval{v("1.0"), v("2.0"), true, false}},
      {"[ 1.0 , 2.0 )", VersionInterval{v("1.0"), v("2.0"), true, false}},
      {"[1.0,)", VersionInterval{v("1.0"), none, true, false}},
      {"(,1.0]", VersionInterval{none, v("1.0"), false, true}},
      {"(,)", VersionInterval::unbounded()},
      {"[,]", VersionInterval{none, none, true, true}},
      {"[,2.0)", VersionInterval{none, v("2.0"), true, false}},
      {"[1.0]", VersionInterval{v("1.0"), v("1.0"), true, true}},
      {"[ 1.0 ]", VersionInterval{v("1.0"), v("1.0"), true, true}},
      {"(1.0)", none},
      {"[1.0)", none},
      {"(1.0]", none},
      {"[]", none},
      {"()", none},
      {"[2.0,1.0]", VersionInterval{v("2.0"), v("1.0"), true, true}},
      {"[1,2,3]", none},
      {"[ ,2.0)", none},
      {"[0,1.0)", VersionInterval{none, v("1.0"), false, false}},
      {"[1.0,0)", VersionInterval{v("1.0"), none, true, false}},
      {"[1.0,0]", VersionInterval{v("1.0"), none, true, true}},
      {"[1.0,0.0.0]", VersionInterval{v("1.0"), none, true, true}},
      {"[0]", none},
      {" [1.0,2.0)", none},
      {"[1.0,2.0) ", none},
      {"1.0", none},
      {"", none},
      {"[", none},
  };
  for (const Case& c : cases) EXPECT_EQ(shown(VersionParse::versionInterval(c.text)), shown(c.interval)) << c.text;
  // The one-point form holds one version as both bounds.
  const std::optional<VersionInterval> point = VersionParse::versionInterval("[1.0]");
  // Stops the test here if nothing was parsed, because the next line dereferences the optional.
  ASSERT_TRUE(point);
  EXPECT_EQ(point->from->items().data(), point->to->items().data());
}

TEST(VersionParse, MultiVersionIntervalKeepsTheLast) {
  struct Case {
    const char* text;
    std::optional<VersionInterval> interval;
  };
  // The ranges are not joined into a union: [1,2),[3,4) yields just [3,4). Earlier parts need not
  // even be readable, as (junk] shows, but a space after the separating comma or an unclosed last
  // range makes the whole text fail.
  const Case cases[] = {
      {"[1,2),[3,4)", VersionInterval{v("3"), v("4"), true, false}},
      {"(,1.0],[1.2,)", VersionInterval{v("1.2"), none, true, false}},
      {"[1,2),[3,4),(5,6]", VersionInterval{v("5"), v("6"), false, true}},
      {"[1,2), [3,4)", none},
      {"[1,2),[3,4", none},
      {"1.0", none},
      {"[1.0,2.0)", VersionInterval{v("1.0"), v("2.0"), true, false}},
      {"(junk],[3,4]", VersionInterval{v("3"), v("4"), true, true}},
  };
  for (const Case& c : cases) EXPECT_EQ(shown(VersionParse::multiVersionInterval(c.text)), shown(c.interval)) << c.text;
}

TEST(VersionParse, IvySubRevisionInterval) {
  struct Case {
    std::string text;
    std::optional<VersionInterval> interval;
  };
  // The text before the plus is the inclusive lower bound, without its trailing separator, and the
  // upper bound adds max to it. The separator is kept in the upper bound, so 1.2-+ ends at
  // 1.2-max, and a dot is supplied when there is none, so 1.2+ ends at 1.2.max. Leading spaces are
  // dropped, but a trailing space means the text no longer ends in a plus.
  const Case cases[] = {
      {"1.2.+", VersionInterval{v("1.2"), v("1.2.max"), true, true}},
      {"1.2+", VersionInterval{v("1.2"), v("1.2.max"), true, true}},
      {"1.2-+", VersionInterval{v("1.2"), v("1.2-max"), true, true}},
      {"1.+", VersionInterval{v("1"), v("1.max"), true, true}},
      {"1.0-rc1+", VersionInterval{v("1.0-rc1"), v("1.0-rc1.max"), true, true}},
      {" 1.2.+", VersionInterval{v("1.2"), v("1.2.max"), true, true}},
      {"+", none},
      {".+", none},
      {"1..+", none},
      {"1.2.3", none},
      {"1.2.+ ", none},
      {"a+b+", none},    // "max" would land inside the build metadata
      {"\n1.2+", none},  // a line break before the prefix's last character
      {"1 2+", none},    // the prefix is no version
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shown(VersionParse::ivyLatestSubRevisionInterval(c.text)), shown(c.interval)) << c.text;
  }
  const std::optional<VersionInterval> range = VersionParse::ivyLatestSubRevisionInterval("1.2.+");
  ASSERT_TRUE(range);
  // The third item decides here: max sorts above any number, so 999 still falls below 1.2.max.
  for (const char* inside : {"1.2", "1.2.0", "1.2.9", "1.2.999-SNAPSHOT"})
    EXPECT_TRUE(range->contains(Version(inside))) << inside;
  // These fail on the second item already: 3 and 20 are above 2, and 1 is below it. 1.20 shows
  // that the prefix is matched by items, not by characters.
  for (const char* outside : {"1.3", "1.20", "1.1.9"}) EXPECT_FALSE(range->contains(Version(outside))) << outside;
}

TEST(VersionParse, EagerConstraintTriesFormsInOrder) {
  struct Case {
    std::string text;
    const char* shown;
  };
  // The printed fields are the raw text, the interval, the preferred version and the latest
  // status. The keyword latest.release is case-sensitive, so latest.Release is kept as a version.
  // A reversed interval is still accepted as an interval, whereas [0], which the interval reader
  // refuses, falls through to a preferred version. That fallback neither trims nor checks
  // characters, so three spaces become a version of three spaces; just the truly empty text gets
  // the special empty constraint.
  const Case cases[] = {
      {"", "VersionConstraint.Eager(, VersionInterval(None, Some(Version()), false, false), None, None)"},
      {"   ", "VersionConstraint.Eager(   , VersionInterval(None, None, false, false), Some(Version(   )), None)"},
      {"latest.release",
       "VersionConstraint.Eager(latest.release, VersionInterval(None, None, false, false), None, Some(Release))"},
      {"latest.Release",
       "VersionConstraint.Eager(latest.Release, VersionInterval(None, None, false, false), "
       "Some(Version(latest.Release)), None)"},
      {"1.2.+",
       "VersionConstraint.Eager(1.2.+, VersionInterval(Some(Version(1.2)), Some(Version(1.2.max)), true, true), None, "
       "None)"},
      {"1.0+",
       "VersionConstraint.Eager(1.0+, VersionInterval(Some(Version(1.0)), Some(Version(1.0.max)), true, true), None, "
       "None)"},
      {"[1.0,2.0)",
       "VersionConstraint.Eager([1.0,2.0), VersionInterval(Some(Version(1.0)), Some(Version(2.0)), true, false), None, "
       "None)"},
      {"[1,2),[3,4)",
       "VersionConstraint.Eager([1,2),[3,4), VersionInterval(Some(Version(3)), Some(Version(4)), true, false), None, "
       "None)"},
      {"[2.0,1.0]",
       "VersionConstraint.Eager([2.0,1.0], VersionInterval(Some(Version(2.0)), Some(Version(1.0)), true, true), None, "
       "None)"},
      {"1.0", "VersionConstraint.Eager(1.0, VersionInterval(None, None, false, false), Some(Version(1.0)), None)"},
      {"+", "VersionConstraint.Eager(+, VersionInterval(None, None, false, false), Some(Version(+)), None)"},
      {",", "VersionConstraint.Eager(,, VersionInterval(None, None, false, false), Some(Version(,)), None)"},
      {"(1.0)",
       "VersionConstraint.Eager((1.0), VersionInterval(None, None, false, false), Some(Version((1.0))), None)"},
      {"[0]", "VersionConstraint.Eager([0], VersionInterval(None, None, false, false), Some(Version([0])), None)"},
      {" 1.0", "VersionConstraint.Eager( 1.0, VersionInterval(None, None, false, false), Some(Version( 1.0)), None)"},
      {"[1.0,2.0)&1.5",
       "VersionConstraint.Eager([1.0,2.0)&1.5, VersionInterval(None, None, false, false), "
       "Some(Version([1.0,2.0)&1.5)), None)"},
  };
  for (const Case& c : cases) {
    const VersionConstraint constraint = VersionParse::eagerVersionConstraint(c.text);
    EXPECT_FALSE(constraint.isLazy()) << c.text;
    EXPECT_EQ(constraint.asString(), c.text);
    EXPECT_EQ(constraint.toString(), c.shown);
  }
  // Empty text must give the shared empty constraint itself, not merely one that prints the same.
  EXPECT_TRUE(VersionParse::eagerVersionConstraint("").sameInstance(VersionConstraint::empty()));
}

}  // namespace
}  // namespace dirizada::version
