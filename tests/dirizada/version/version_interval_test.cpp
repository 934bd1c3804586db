/*
 * Pins how version intervals behave: when they are valid, which versions they contain, how merge
 * intersects two of them, how they print and when they are equal. Intervals are written either as
 * lower bound, upper bound, lower-inclusive flag and upper-inclusive flag, or as bracket text read
 * through VersionParse, so a change in the parser can also break rows here. Table rows stream the
 * interval's text on failure, which identifies the row that broke.
 */
#include "dirizada/version/version_interval.h"

#include <gtest/gtest.h>

#include "dirizada/version/version_parse.h"

namespace dirizada::version {
namespace {

// Returns an optional so that a bound can stand beside none in the same braced interval.
std::optional<Version> v(const char* text) { return Version(text); }
constexpr std::nullopt_t none = std::nullopt;

// Intervals written in bracket notation, read back by the parser.
VersionInterval range(const char* text) {
  // A text that does not parse marks the test as failed but does not stop it: the unbounded
  // default takes its place, so the table is still built and the other rows still run.
  std::optional<VersionInterval> interval = VersionParse::versionInterval(text);
  if (!interval) ADD_FAILURE() << "not an interval: " << text;
  return interval.value_or(VersionInterval{});
}

TEST(VersionInterval, UnboundedIsValidAndContainsEverything) {
  const VersionInterval& unbounded = VersionInterval::unbounded();
  EXPECT_TRUE(unbounded.isValid());
  // The parentheses around the braced interval keep the preprocessor from reading its commas as
  // further macro arguments.
  EXPECT_EQ(unbounded, (VersionInterval{none, none, false, false}));
  EXPECT_EQ(unbounded.repr(), "(,)");
  for (const char* text : {"", "0", "1.0", "999-SNAPSHOT", "x"}) EXPECT_TRUE(unbounded.contains(Version(text))) << text;
  // Equal addresses show that unbounded() hands out one shared object, not a fresh one for each
  // call.
  EXPECT_EQ(&VersionInterval::unbounded(), &unbounded);
}

TEST(VersionInterval, Validity) {
  struct Case {
    VersionInterval interval;
    bool valid;
  };
  // Bounds that are equal in version order, such as 1.0 and 1.0.0, need both ends inclusive, since
  // a half-open point would hold nothing. A lower bound above the upper one is invalid, and so is
  // an inclusive flag on an absent bound.
  const Case cases[] = {
      {{v("1.0"), v("1.0"), true, true}, true},   {{v("1.0"), v("1.0.0"), true, true}, true},
      {{v("1.0"), v("1.0"), false, true}, false}, {{v("1.0"), v("1.0"), true, false}, false},
      {{v("2.0"), v("1.0"), true, true}, false},  {{none, none, true, false}, false},
      {{none, v("1.0"), true, false}, false},     {{v("1.0"), none, false, true}, false},
      {{v("1.0"), v("2.0"), false, false}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(c.interval.isValid(), c.valid) << c.interval.toString();
}

TEST(VersionInterval, Contains) {
  struct Case {
    VersionInterval interval;
    const char* version;
    bool inside;
  };
  // Bounds are tested by version order, not by text: 1.0.0 meets the lower bound 1.0, and 2.0-rc1
  // sorts below 2.0, so it lies inside [1.0,2.0). Reversed bounds contain nothing: 2.0 passes the
  // lower bound 2.0 but fails the upper bound 1.0.
  const Case cases[] = {
      {{v("1.0"), v("1.0"), true, true}, "1.0", true},
      {{v("1.0"), v("1.0"), true, true}, "1.0.0", true},
      {{v("1.0"), v("1.0"), true, true}, "1.0.1", false},
      {range("[1.0,2.0)"), "1.0", true},
      {range("[1.0,2.0)"), "1.9.9", true},
      {range("[1.0,2.0)"), "1.0.0", true},
      {range("[1.0,2.0)"), "2.0", false},
      {range("[1.0,2.0)"), "2.0.0", false},
      {range("[1.0,2.0)"), "2.0-rc1", true},
      {range("(1.0,2.0)"), "1.0", false},
      {range("(1.0,2.0)"), "1.0.1", true},
      {{v("2.0"), v("1.0"), true, true}, "1.5", false},
      {{v("2.0"), v("1.0"), true, true}, "2.0", false},
      // Flags of absent bounds are ignored.
      {{none, v("1.0"), true, false}, "0.5", true},
      {{v("1.0"), none, false, true}, "5", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.interval.contains(Version(c.version)), c.inside) << c.interval.repr() << " " << c.version;
  }
}

TEST(VersionInterval, MergeIntersects) {
  struct Case {
    VersionInterval receiver;
    VersionInterval other;
    std::optional<VersionInterval> merged;
  };
  // The result takes the higher lower bound and the lower upper bound; where the bounds tie and
  // the flags differ, the exclusive one wins. Touching half-open ranges would give [2.0,2.0),
  // which is invalid, so the result is none. When bounds tie in order but differ in text, the
  // receiver's spelling survives: [1.0,2.0) with [1.0.0,3.0) keeps 1.0, and swapping the two keeps
  // 1.0.0.
  const Case cases[] = {
      {range("[1.0,2.0)"), range("[1.5,3.0]"), range("[1.5,2.0)")},
      {range("[1.5,3.0]"), range("[1.0,2.0)"), range("[1.5,2.0)")},
      {range("[1.0,2.0]"), range("[2.0,3.0]"), range("[2.0,2.0]")},
      {range("[1.0,2.0)"), range("[2.0,3.0)"), none},
      {range("(1.0,2.0)"), range("[1.0,2.0]"), range("(1.0,2.0)")},
      {range("[1.0,2.0]"), range("(1.0,2.0)"), range("(1.0,2.0)")},
      {range("[1.0,2.0)"), range("[1.0.0,3.0)"), range("[1.0,2.0)")},
      {range("[1.0.0,3.0)"), range("[1.0,2.0)"), range("[1.0.0,2.0)")},
      {range("[1.0,)"), range("(,2.0]"), range("[1.0,2.0]")},
      {range("[1.0,2.0)"), VersionInterval::unbounded(), range("[1.0,2.0)")},
      {VersionInterval::unbounded(), range("[1.0,2.0)"), range("[1.0,2.0)")},
      {VersionInterval::unbounded(), VersionInterval::unbounded(), VersionInterval::unbounded()},
      // An invalid input whose only fault is the flag of an absent bound comes out valid.
      {{none, v("2.0"), true, false}, VersionInterval::unbounded(), VersionInterval{none, v("2.0"), false, false}},
      {VersionInterval::unbounded(), {none, v("2.0"), true, false}, VersionInterval{none, v("2.0"), false, false}},
  };
  for (const Case& c : cases) {
    const std::optional<VersionInterval> merged = c.receiver.merge(c.other);
    EXPECT_EQ(merged, c.merged) << c.receiver.repr() << " with " << c.other.repr() << " gave "
                                << (merged ? merged->toString() : "none");
  }
}

TEST(VersionInterval, TextForms) {
  struct Case {
    VersionInterval interval;
    const char* repr;
    const char* debug;
  };
  // repr is the bracket form the parser reads; toString spells out the fields, so it also shows
  // flags set on absent bounds.
  const Case cases[] = {
      {{v("1.0"), none, true, false}, "[1.0,)", "VersionInterval(Some(Version(1.0)), None, true, false)"},
      {{none, v("2.0"), false, true}, "(,2.0]", "VersionInterval(None, Some(Version(2.0)), false, true)"},
      {{v("1.0"), v("1.0"), true, true},
       "[1.0,1.0]",
       "VersionInterval(Some(Version(1.0)), Some(Version(1.0)), true, true)"},
      {{v("1.0"), v("2.0"), true, false},
       "[1.0,2.0)",
       "VersionInterval(Some(Version(1.0)), Some(Version(2.0)), true, false)"},
      {{}, "(,)", "VersionInterval(None, None, false, false)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.interval.repr(), c.repr);
    EXPECT_EQ(c.interval.toString(), c.debug);
  }
}

TEST(VersionInterval, EqualityUsesBoundTexts) {
  // 1.0 and 1.0.0 tie in version order, yet intervals holding them differ, because equality looks
  // at the bounds' texts. Hashes are only required to agree for equal intervals.
  const VersionInterval a{v("1.0"), v("2.0"), true, false}, b{v("1.0.0"), v("2.0"), true, false};
  EXPECT_NE(a, b);
  EXPECT_EQ(a, (VersionInterval{v("1.0"), v("2.0"), true, false}));
  EXPECT_EQ(a.hash(), (VersionInterval{v("1.0"), v("2.0"), true, false}).hash());
  EXPECT_NE(a, (VersionInterval{v("1.0"), v("2.0"), true, true}));
}

}  // namespace
}  // namespace dirizada::version
