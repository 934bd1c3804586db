/*
 * Checks absolute paths from parsing to printing. Text or a platform path goes through apply,
 * which normalizes it and refuses it if it has too many ".." or is not absolute; equality,
 * hashing, ordering and the URI form are then checked on the resulting Path. Expected texts pass
 * through nativePath so that the same tables serve systems with other separators.
 */
#include "vado/path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/linear_time.h"
#include "support/native_path.h"
#include "vado/path_error.h"
#include "vado/path_error_of.h"

namespace vado {
namespace {

using testing_support::nativePath;
using testing_support::posixOnlyText;

TEST(Path, ParsesAndNormalizesAbsoluteText) {
  struct Case {
    std::string_view text;
    std::string_view expected;
    int segmentCount;
  };
  // A ".." at the root is absorbed when enough names accompany it: "/../a" has one of each and
  // gives "/a". The refusals in the next test have more ".." than names in the whole text.
  const Case cases[] = {
      {"/", "/", 0},     {"//a//b/", "/a/b", 2}, {"/a/./b", "/a/b", 2},   {"/a/b/../c", "/a/c", 2},
      {"/a/..", "/", 0}, {"/../a", "/a", 1},     {"/a/../../b", "/b", 1}, {"/~/x y/\\z", "/~/x y/\\z", 3},
  };
  for (const Case& c : cases) {
    if (posixOnlyText(c.text)) continue;
    const Path path = Path::apply(c.text);
    EXPECT_EQ(path.toString(), nativePath(c.expected)) << c.text;
    EXPECT_EQ(path.segmentCount(), c.segmentCount) << c.text;
    EXPECT_EQ(path.toNIO().text(), nativePath(c.expected)) << c.text;
  }
  // Indexes run from 0 to segmentCount() - 1 and anything beyond raises a failure; the root has no
  // segments, so even 0 is out of range.
  EXPECT_EQ(Path::apply("/a/b").getSegment(0), "a");
  EXPECT_EQ(Path::apply("/a/b").getSegment(1), "b");
  EXPECT_THROW(Path::apply("/a/b").getSegment(2), platform::Failure);
  EXPECT_THROW(Path::apply("/").getSegment(0), platform::Failure);
}

TEST(Path, RefusesRelativeTextAndTooManyUps) {
  struct Case {
    std::string_view text;
    std::string message;
  };
  // The message quotes the normalized text, so "a/./b" is reported as a/b, and both "" and "."
  // leave nothing between the two spaces.
  const Case cases[] = {
      {"a/b", "requirement failed: a/b is not an absolute path"},
      {"a/./b", "requirement failed: a/b is not an absolute path"},
      {"", "requirement failed:  is not an absolute path"},
      {".", "requirement failed:  is not an absolute path"},
      {"~/x", "requirement failed: ~/x is not an absolute path"},
      // The ".." count is checked before absoluteness.
      {"..", kOutsideRoot},
      {"/..", kOutsideRoot},
      {"/a/../..", kOutsideRoot},
      {"/a/b/../../..", kOutsideRoot},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pathErrorOf([&] { Path::apply(c.text); }), testing_support::nativeSeparators(c.message)) << c.text;
  }
}

TEST(Path, ErrorKinds) {
  // FAIL returns from the test, so a call that raises nothing is reported instead of passing
  // silently. The handler for the specific class also shows that callers can tell this error from
  // other path errors.
  try {
    Path::apply("/..");
    FAIL();
  } catch (const AbsolutePathOutsideRoot& error) {
    EXPECT_EQ(error.typeName(), AbsolutePathOutsideRoot::kTypeName);
  }
  try {
    Path::apply("x");
    FAIL();
  } catch (const PathError& error) {
    // A relative path has no class of its own here: it is caught as a PathError carrying the
    // illegal-argument type name.
    EXPECT_EQ(error.typeName(), platform::kIllegalArgumentException);
  }
  // The parser's own error passes through unchanged.
  try {
    // The explicit length keeps the NUL in the view; a plain literal would end before it. Handlers
    // are tried in order, so a PathError would stop at the first one and could not pass for the
    // plain failure expected after it.
    Path::apply(std::string_view("/a\0", 3));
    FAIL();
  } catch (const PathError&) {
    FAIL() << "a NUL is the parser's error, not the path library's";
  } catch (const platform::Failure& error) {
    EXPECT_EQ(error.typeName(), platform::kInvalidPathException);
  }
}

TEST(Path, FromPlatformPathAppliesTheSameChecks) {
  EXPECT_EQ(Path::apply(platform::FsPath::parse("/a/./b/..")).toString(), nativePath("/a"));
  EXPECT_EQ(pathErrorOf([] { Path::apply(platform::FsPath::parse("/..")); }), kOutsideRoot);
  EXPECT_EQ(pathErrorOf([] { Path::apply(platform::FsPath::parse("r")); }),
            "requirement failed: r is not an absolute path");
}

TEST(Path, EqualityAndHashFollowTheNormalizedText) {
  EXPECT_EQ(Path::apply("/a//b/"), Path::apply("/a/b"));
  // Equal paths must hash alike, whatever text they were parsed from.
  EXPECT_EQ(Path::apply("/a//b/").hashCode(), Path::apply("/a/b").hashCode());
  EXPECT_EQ(Path::apply("/a/x/../b"), Path::apply("/a/b"));
  EXPECT_NE(Path::apply("/a/b"), Path::apply("/a/c"));
  EXPECT_NE(Path::apply("/a"), Path::apply("/A"));
}

TEST(Path, OrderingCountsSegmentsFirst) {
  struct Case {
    std::string_view a;
    std::string_view b;
    int sign;
  };
  // The segment count decides before any name is looked at, so "/b" comes before "/a/b". In the
  // last case U+1F600 starts with the surrogate D83D, which is below FF61, whereas a comparison of
  // UTF-8 bytes would give the opposite order.
  const Case cases[] = {
      {"/b", "/a/b", -1},
      {"/a/b", "/b", 1},
      {"/a/b", "/a/c", -1},
      {"/a/c", "/a/b", 1},
      {"/", "/", 0},
      {"/", "/a", -1},
      {"/a/b", "/a/b", 0},
      {"/ab", "/a", 1},                           // a shorter text before its extension
      {"/Z", "/a", -1},                           // by code unit, upper case first
      {"/\xEF\xBD\xA1", "/\xF0\x9F\x98\x80", 1},  // U+FF61 after U+1F600 in UTF-16
  };
  for (const Case& c : cases) {
    const int order = pathOrdering.compare(Path::apply(c.a), Path::apply(c.b));
    // Only the sign of compare is relied on, so its result is reduced to -1, 0 or 1 first.
    EXPECT_EQ((order > 0) - (order < 0), c.sign) << c.a << " vs " << c.b;
    // Called as a function, the ordering answers "less than", the form sorted containers and
    // algorithms expect; equal paths give false.
    EXPECT_EQ(pathOrdering(Path::apply(c.a), Path::apply(c.b)), c.sign < 0) << c.a;
  }
}

// Joining segment by segment parsed the growing path again for each one:
// 128 kB of "a/" took 10 s, so these 200 kB would take about 25 s.
TEST(Path, JoiningALongRelativePathTakesLinearTime) {
  constexpr int kSegments = 100000;
  std::string relative;
  for (int i = 0; i < kSegments; ++i) relative += "a/";
  const Path base = Path::apply("/base");
  // Holds the result outside the timed function so it can be checked afterwards.
  std::optional<Path> joined;
  EXPECT_LT(testing_support::timeOf([&] { joined = Path::apply(relative, base); }), testing_support::kLinearTimeLimit);
  // The extra segment is "base" at index 0, which puts the last "a" at index kSegments. The
  // trailing slash adds none.
  EXPECT_EQ(joined->segmentCount(), kSegments + 1);
  EXPECT_EQ(joined->getSegment(kSegments), "a");
}

// Empty on POSIX systems; on Windows "/a" and "\a" are on the working directory's drive.
TEST(Path, DriveRootIsThatOfTheWorkingDirectory) {
  // The drive comes from the standard library's view of the working directory, independently of
  // Path.
  const std::string drive = testing_support::kWindowsPaths ? std::filesystem::current_path().root_name().string() : "";
  EXPECT_EQ(Path::driveRoot(), drive);
  EXPECT_EQ(Path::driveRelative("/a"), testing_support::kWindowsPaths);
  EXPECT_EQ(Path::driveRelative("\\a"), testing_support::kWindowsPaths);
}

TEST(Path, ToUriEscapesTheText) {
  // With a drive such as C: the prefix is "/C:/", so the URI has three slashes before the drive,
  // just as it has three before a POSIX path's first name.
  const std::string root = testing_support::kWindowsPaths ? "/" + Path::driveRoot() + "/" : "/";
  // The space is escaped as %20 while the slashes between segments stay as they are.
  EXPECT_EQ(Path::apply("/nonexistent-brod-dir/x y").toURI(), "file://" + root + "nonexistent-brod-dir/x%20y");
  EXPECT_EQ(Path::apply("/").toURI(), "file://" + root);
}

}  // namespace
}  // namespace vado
