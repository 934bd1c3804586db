/*
 * Checks how relative paths are read from text, shown, compared, hashed and ordered. Text enters
 * through RelPath::apply, which reduces it to a count of leading ".." steps and a list of plain
 * segments, while the constructors take those parts as given and must refuse what parsing would
 * have resolved. A SubPath acts as a RelPath whose count is zero, so several tests set the two
 * types against each other. Most tests loop over a table of cases.
 */
#include "vado/rel_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/native_path.h"
#include "vado/path_error_of.h"
#include "vado/sub_path.h"

namespace vado {
namespace {

using Segments = std::vector<std::string>;

TEST(RelPath, ReadsText) {
  struct Case {
    std::string_view text;
    Segments segments;
    int ups;
    std::string_view shown;
  };
  // Each ".." removes the segment before it, or adds to ups when none is left. "../a/../../b/./c"
  // starts with ups 1, adds and drops "a", climbs again to ups 2, then keeps "b" and "c", giving
  // "../../b/c".
  const Case cases[] = {
      {"", {}, 0, ""},
      {".", {}, 0, ""},
      {"./", {}, 0, ""},
      {"a/b/../c", {"a", "c"}, 0, "a/c"},
      {"../../a", {"a"}, 2, "../../a"},
      {"a/../..", {}, 1, ".."},
      {"a//b/", {"a", "b"}, 0, "a/b"},
      {"../a/../../b/./c", {"b", "c"}, 2, "../../b/c"},
      {"~/x y\\z", {"~", "x y\\z"}, 0, "~/x y\\z"},
  };
  for (const Case& c : cases) {
    // A skipped row checks nothing, so a case added here runs only on platforms where the helper
    // returns false for its text.
    if (testing_support::posixOnlyText(c.text)) continue;
    const RelPath path = RelPath::apply(c.text);
    EXPECT_EQ(path.segments(), c.segments) << c.text;
    EXPECT_EQ(path.ups(), c.ups) << c.text;
    EXPECT_EQ(path.toString(), c.shown) << c.text;
  }
}

TEST(RelPath, Errors) {
  struct Case {
    const char* what;
    std::function<void()> call;
    std::string message;
  };
  const Case cases[] = {
      {"absolute", [] { RelPath::apply("/a"); },
       "requirement failed: " + testing_support::nativeSeparators("/a") + " is not a relative path"},
      // Collapsed, not normalized.
      {"collapsed", [] { RelPath::apply("//a/./"); }, "requirement failed: /a/. is not a relative path"},
      {"negative ups",
       [] {
         // The negative count adds no ".." to the path in the message, which shows just the joined
         // segments, "a/b".
         RelPath({"a", "b"}, -2);
       },
       "requirement failed: ups must be non-negative, but it is -2 in a/b"},
      {"asSubPath", [] { RelPath::apply("../../x").asSubPath(); },
       "requirement failed: ups must be zero, but it is 2 in ../../x"},
  };
  for (const Case& c : cases) {
    // "//a" names a network share on Windows.
    if (testing_support::kWindowsPaths && std::string_view(c.what) == "collapsed") continue;
    // The whole message is compared, so a change of wording in the library has to be made in this
    // table too.
    EXPECT_EQ(pathErrorOf(c.call), c.message) << c.what;
  }
}

// Built directly (not read from text), a segment could otherwise climb out of
// the base a RelPath or SubPath is joined onto.
TEST(PathSegments, ConstructorsRefuseSegmentsThatChangeThePath) {
  // The NUL row passes its length, 3, because a std::string built from the bare literal would stop
  // at "a", which is a valid segment.
  const std::pair<std::string, std::string> cases[] = {
      {"", "requirement failed: \"\" is not a valid path segment"},
      {".", "requirement failed: \".\" is not a valid path segment"},
      {"..", "requirement failed: \"..\" is not a valid path segment"},
      {"a/../..", "requirement failed: \"a/../..\" is not a valid path segment"},
      {"/etc", "requirement failed: \"/etc\" is not a valid path segment"},
      {std::string("a\0b", 3), "requirement failed: a path segment holds a NUL character"},
  };
  for (const auto& [segment, message] : cases) {
    // The good segment "ok" comes first, so a check that looked only at the first segment would
    // fail here.
    EXPECT_EQ(pathErrorOf([&] { SubPath({"ok", segment}); }), message) << segment;
    EXPECT_EQ(pathErrorOf([&] { RelPath({segment}, 1); }), message) << segment;
  }
  // Anything else is an ordinary segment.
  for (const std::string segment : {"...", "~", " ", "a\\b", ".a"}) {
    EXPECT_EQ(SubPath({segment}).toString(), segment);
    EXPECT_EQ(RelPath({segment}, 1).toString(), "../" + segment);
  }
}

TEST(RelPath, EqualityAndHashAcrossSubPaths) {
  const RelPath ab = RelPath::apply("a/b");
  const SubPath subAb({"a", "b"});
  EXPECT_EQ(ab, subAb);
  EXPECT_EQ(subAb, ab);
  // Values that compare equal must hash alike, across the two types as well, or a hashed lookup
  // with one could miss the other.
  EXPECT_EQ(ab.hashCode(), subAb.hashCode());
  EXPECT_EQ(ab, RelPath({"a", "b"}, 0));
  EXPECT_EQ(ab.asSubPath(), subAb);

  const RelPath upA = RelPath::apply("../a");
  // The segments match here and only ups differs, 1 against 0, so equality has to look at both
  // parts.
  EXPECT_NE(upA, SubPath({"a"}));
  EXPECT_NE(upA, RelPath::apply("a"));
  EXPECT_NE(upA, RelPath::apply("../../a"));
  EXPECT_NE(SubPath({"a", "b"}), SubPath({"b", "a"}));
  // The hash is that of the segments plus ups: two steps up add exactly 2. With ups 0 nothing is
  // added, which is why a RelPath can match the hash of an equal SubPath.
  EXPECT_EQ(RelPath::apply("../../a").hashCode(), RelPath::apply("a").hashCode() + 2);
}

TEST(RelPath, Constants) {
  EXPECT_EQ(up().toString(), "..");
  EXPECT_EQ(up().ups(), 1);
  EXPECT_TRUE(up().segments().empty());
  EXPECT_EQ(rel().toString(), "");
  EXPECT_EQ(rel().ups(), 0);
  EXPECT_EQ(sub().toString(), "");
  EXPECT_TRUE(sub().segments().empty());
  EXPECT_EQ(rel(), sub());
  EXPECT_EQ(RelPath::apply(".."), up());
}

// Reduces a comparison result to -1, 0 or 1, so the tables don't depend on its size: 5 gives 1 - 0
// = 1, and -3 gives 0 - 1 = -1.
int signOf(int order) { return (order > 0) - (order < 0); }

TEST(RelPath, OrderingComparesUpsThenCountThenSegments) {
  struct Case {
    std::string_view a;
    std::string_view b;
    int sign;
  };
  const Case cases[] = {
      {"x/y/z", "../a", -1},                     // fewer steps up first, whatever the segments
      {"../..", "../a/b", 1}, {"b", "a/b", -1},  // then the count of segments
      {"a/b", "a/c", -1},     {"../a/c", "../a/b", 1}, {"", "", 0}, {"../q", "../q", 0},
  };
  for (const Case& c : cases) {
    const RelPath a = RelPath::apply(c.a);
    const RelPath b = RelPath::apply(c.b);
    EXPECT_EQ(signOf(relPathOrdering.compare(a, b)), c.sign) << c.a << " vs " << c.b;
    // As a predicate the ordering must be a strict "less than": the rows with sign 0 expect false,
    // as sorted containers require.
    EXPECT_EQ(relPathOrdering(a, b), c.sign < 0) << c.a << " vs " << c.b;
  }
}

TEST(SubPath, TextAndOrdering) {
  EXPECT_EQ(SubPath({"a", "b", "c"}).toString(), "a/b/c");
  struct Case {
    Segments a;
    Segments b;
    int sign;
  };
  // The count of segments decides before their text, so {"z"} sorts before {"a", "a"}. With equal
  // counts the first differing segment decides, and "ab" follows its own prefix "a".
  const Case cases[] = {
      {{"z"}, {"a", "a"}, -1},
      {{"a", "b"}, {"a", "c"}, -1},
      {{"b", "a"}, {"a", "b"}, 1},
      {{"ab"}, {"a"}, 1},
      {{}, {}, 0},
      {{}, {"a"}, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(signOf(subPathOrdering.compare(SubPath(c.a), SubPath(c.b))), c.sign);
    EXPECT_EQ(subPathOrdering(SubPath(c.a), SubPath(c.b)), c.sign < 0);
  }
}

}  // namespace
}  // namespace vado
