/*
 * Checks how FsPath parses, takes apart, joins and converts paths. Parsing only tidies separators
 * and refuses NUL, while removing "." and ".." is left to normalize, so resolve keeps them as
 * well. Those steps are checked on text alone. In contrast, toUri depends on whether a directory
 * exists, and toAbsolute on the working directory.
 */
#include "platform/fs_path.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/failure.h"
#include "support/linear_time.h"
#include "support/temp_dir.h"

namespace platform {
namespace {

TEST(FsPath, ParseCollapsesSeparatorsAndCountsNames) {
  struct Case {
    std::string_view text;
    std::string_view parsed;
    bool absolute;
    int nameCount;
  };
  // A run of slashes counts as one and a trailing slash is dropped, so "//a//b/" becomes "/a/b"
  // with two names. The root has no names at all.
  const Case cases[] = {
      {"", "", false, 1},  // the empty path has one empty name
      {"/", "/", true, 0},
      {"///", "/", true, 0},
      {"//a//b/", "/a/b", true, 2},
      {"a/", "a", false, 1},
      {"a/./../b", "a/./../b", false, 4},  // parsing does not normalize
  };
  for (const Case& c : cases) {
    const FsPath path = FsPath::parse(c.text);
    EXPECT_EQ(path.text(), c.parsed) << c.text;
    EXPECT_EQ(path.isAbsolute(), c.absolute) << c.text;
    EXPECT_EQ(path.nameCount(), c.nameCount) << c.text;
    EXPECT_EQ(path.root().has_value(), c.absolute) << c.text;
  }
  EXPECT_EQ(FsPath::parse("/x/y").name(1), "y");
  EXPECT_EQ(FsPath::parse("").name(0), "");
}

TEST(FsPath, NameOutsideTheRangeIsAnInvalidArgument) {
  // "/x/y" has names 0 and 1, so these are the nearest indexes outside the range on either side.
  for (int index : {-1, 2}) {
    try {
      FsPath::parse("/x/y").name(index);
      ADD_FAILURE() << index;
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.typeName(), kIllegalArgumentException);
    }
  }
}

// Each call rebuilt the whole list of names, so this loop took time
// quadratic in their number.
TEST(FsPath, NamesByIndexTakeLinearTime) {
  constexpr int kNames = 100000;
  std::string text;
  for (int i = 0; i < kNames; ++i) text += "/n" + std::to_string(i);
  const FsPath path = FsPath::parse(text);
  std::size_t total = 0;
  EXPECT_LT(testing_support::timeOf([&] {
              for (int i = 0; i < path.nameCount(); ++i) total += path.name(i).size();
            }),
            testing_support::kLinearTimeLimit);
  // Each name follows exactly one slash, so the names add up to the text's length less kNames.
  EXPECT_EQ(total, text.size() - kNames);
}

TEST(FsPath, NulIsRefusedByTheParser) {
  try {
    // The explicit length keeps the NUL in the view, since a view made from the bare literal would
    // end at it.
    FsPath::parse(std::string_view("/a\0b", 4));
    FAIL();
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.typeName(), kInvalidPathException);
    // The message shows the NUL as a backslash and a zero, not as the raw byte.
    EXPECT_EQ(failure.message(), "Nul character not allowed: /a\\0b");
  }
  // Text passed to resolve is held to the same rule, even with the NUL at its very end.
  EXPECT_THROW(FsPath::parse("/a").resolve(std::string_view("b\0", 2)), Failure);
}

TEST(FsPath, Normalize) {
  // A ".." cancels the name before it, is dropped at the root, and stays when a relative path has
  // nothing left to cancel. In "a/b/../../../c" the first two cancel b and a and the third stays,
  // giving "../c". In "/a/../../b" the second is dropped, giving "/b".
  const std::pair<std::string_view, std::string_view> cases[] = {
      {".", ""},
      {"a/..", ""},
      {"/../a", "/a"},
      {"/..", "/"},
      {"/a/./b", "/a/b"},
      {"/a/b/../c", "/a/c"},
      {"/a/../../b", "/b"},
      {"../../a", "../../a"},
      {"a/../..", ".."},
      {"a/b/../../../c", "../c"},
      {"./a/.", "a"},
      // Already normal: the same text.
      {"", ""},
      {"/", "/"},
      {"/a/b", "/a/b"},
      {"../a/b", "../a/b"},
  };
  for (const auto& [text, normalized] : cases) {
    EXPECT_EQ(FsPath::parse(text).normalize().text(), normalized) << text;
  }
}

TEST(FsPath, Resolve) {
  struct Case {
    std::string_view base;
    std::string_view other;
    std::string_view resolved;
  };
  // An absolute second path replaces the base and is itself tidied, and an empty one leaves the
  // base as it is. An empty base adds no leading slash.
  const Case cases[] = {
      {"/a", "", "/a"}, {"/a", "/x//y/", "/x/y"}, {"/a", "b/c", "/a/b/c"},
      {"/", "b", "/b"}, {"", "b", "b"},           {"/a", "..", "/a/.."},  // resolving does not normalize
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FsPath::parse(c.base).resolve(c.other).text(), c.resolved) << c.base << " " << c.other;
  }
}

TEST(FsPath, ToUriEscapesAndMarksDirectories) {
  // A path that does not exist gets no trailing slash.
  const std::string missing = "/nonexistent-brod-dir/x y";
  EXPECT_EQ(FsPath::parse(missing).toUri(), "file:///nonexistent-brod-dir/x%20y");
  // Each byte of the UTF-8 text is escaped on its own. Left bare, "#", "?" and "%" would read as a
  // fragment, a query or the start of an escape.
  EXPECT_EQ(FsPath::parse("/nonexistent-brod-dir/caf\xC3\xA9#?%").toUri(),
            "file:///nonexistent-brod-dir/caf%C3%A9%23%3F%25");
  EXPECT_EQ(FsPath::parse("/nonexistent-brod-dir/a-b_c.d~e:f@g").toUri(), "file:///nonexistent-brod-dir/a-b_c.d~e:f@g");
  EXPECT_EQ(FsPath::parse("/").toUri(), "file:///");

  testing_support::TempDir temp;
  const std::filesystem::path dir = temp / "x y";
  // The directory must exist before toUri runs, because that is what earns the final slash.
  std::filesystem::create_directory(dir);
  const std::string uri = FsPath::parse(dir.string()).toUri();
  EXPECT_EQ(uri.back(), '/');
  EXPECT_NE(uri.find("/x%20y/"), std::string::npos);
  // Searching backwards from position 0 can only match at the start, so this is a prefix test.
  EXPECT_EQ(uri.rfind("file:///", 0), 0u);
}

TEST(FsPath, ToAbsoluteResolvesAgainstTheWorkingDirectory) {
  EXPECT_EQ(FsPath::parse("/x").toAbsolute().text(), "/x");
  const FsPath absolute = FsPath::parse("a/b").toAbsolute();
  EXPECT_TRUE(absolute.isAbsolute());
  EXPECT_EQ(absolute.text(), std::filesystem::current_path().string() + "/a/b");
}

}  // namespace
}  // namespace platform
