/*
 * Checks the path type that may hold an absolute, a relative or a sub path, and the joining of
 * such pieces to an absolute base. Text is normalized first and its kind is decided from the
 * outcome; joining then drops one base segment for each leading ".." and appends the rest.
 * Climbing above the root is an error in every form of joining.
 */
#include "vado/file_path.h"

#include <gtest/gtest.h>

#include <concepts>

#include "support/native_path.h"
#include "vado/path_error_of.h"

namespace vado {
namespace {

TEST(FilePath, ReadsTheKindFromTheText) {
  struct Case {
    std::string_view text;
    std::size_t kind;  // index in FilePath::Value: Path, RelPath, SubPath
    std::string_view shown;
  };
  // The kind follows the normalized text: "x/../y" has no ".." left and is a sub path, while
  // "x/../.." still climbs one level and is a relative path. Empty text and "." are the empty sub
  // path.
  const Case cases[] = {
      {"", 2, ""},         {".", 2, ""},         {"x/y", 2, "x/y"}, {"x/../y", 2, "y"},
      {"../x", 1, "../x"}, {"x/../..", 1, ".."}, {"/x", 0, "/x"},   {"//x/./y/..", 0, "/x"},
  };
  for (const Case& c : cases) {
    if (testing_support::posixOnlyText(c.text)) continue;
    const FilePath path = FilePath::apply(c.text);
    EXPECT_EQ(path.value().index(), c.kind) << c.text;
    // Absolute paths show as the system writes them; relative ones with "/".
    EXPECT_EQ(path.toString(), c.kind == 0 ? testing_support::nativePath(c.shown) : std::string(c.shown)) << c.text;
  }
  EXPECT_EQ(std::get<RelPath>(FilePath::apply("../x").value()).ups(), 1);
  EXPECT_EQ(pathErrorOf([] { FilePath::apply("/.."); }), kOutsideRoot);
}

// An absolute path and a relative one are different kinds of value: they do
// not even compare.
static_assert(!std::equality_comparable_with<Path, SubPath>);
static_assert(!std::equality_comparable_with<Path, RelPath>);

TEST(FilePath, EqualityFollowsTheValuesHeld) {
  // A relative path without ups equals the sub path with the same segments although the two are
  // different alternatives of the variant, so their hashes must agree as well.
  EXPECT_EQ(FilePath(RelPath::apply("a/b")), FilePath(SubPath({"a", "b"})));
  EXPECT_EQ(FilePath(RelPath::apply("a/b")).hashCode(), FilePath(SubPath({"a", "b"})).hashCode());
  EXPECT_NE(FilePath(RelPath::apply("../a")), FilePath(SubPath({"a"})));
  EXPECT_NE(FilePath(Path::apply("/a")), FilePath(SubPath({"a"})));
  // Neither has a segment, yet the root is absolute and the empty sub path is not, so they differ.
  EXPECT_NE(FilePath(SubPath({})), FilePath(Path::apply("/")));
  EXPECT_EQ(FilePath::apply("/a/b"), FilePath(Path::apply("/a//b")));
}

TEST(PathJoin, ReadsTextAgainstABase) {
  struct Case {
    std::string_view text;
    std::string_view base;
    std::string_view expected;
  };
  // Absolute text ignores the base. For relative text, "../x" against "/a/b" drops b and appends
  // x, giving "/a/x"; climbing exactly to the root, as "../.." does there, is allowed.
  const Case cases[] = {
      {"", "/a/b", "/a/b"},        {".", "/a/b", "/a/b"},          {"x/y", "/w", "/w/x/y"},
      {"../x", "/a/b", "/a/x"},    {"../..", "/a/b", "/"},         {"..", "/a", "/"},
      {"/x", "/anything", "/x"},   {"/x/../y", "/anything", "/y"}, {"~/x", "/h", "/h/~/x"},  // no home expansion
      {"x/./y/../z", "/", "/x/z"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Path::apply(c.text, Path::apply(c.base)).toString(), testing_support::nativePath(c.expected))
        << c.text << " against " << c.base;
  }
  EXPECT_EQ(Path::apply("", Path::apply("/a/b")), Path::apply("/a/b"));
}

TEST(PathJoin, RefusesClimbingAboveTheRoot) {
  struct Case {
    std::string_view text;
    std::string_view base;
  };
  // Names after the climb do not make up for it: "../../../x" needs three levels and "/a/b" has
  // two, so it is refused despite the x.
  const Case cases[] = {{"..", "/"}, {"../..", "/a"}, {"../../../x", "/a/b"}};
  for (const Case& c : cases) {
    EXPECT_EQ(pathErrorOf([&] { Path::apply(c.text, Path::apply(c.base)); }), kOutsideRoot)
        << c.text << " against " << c.base;
  }
}

TEST(PathJoin, JoinsChunksSegmentBySegment) {
  using testing_support::nativePath;
  const Path base = Path::apply("/a/b");
  // The second argument is the number of ups: two remove both a and b before x and y are appended.
  EXPECT_EQ((base / RelPath({"x", "y"}, 2)).toString(), nativePath("/x/y"));
  EXPECT_EQ((base / RelPath({"x"}, 1)).toString(), nativePath("/a/x"));
  EXPECT_EQ((base / up()).toString(), nativePath("/a"));
  EXPECT_EQ((base / rel()), base);
  EXPECT_EQ((base / sub()), base);
  EXPECT_EQ((base / SubPath({"c", "d"})).toString(), nativePath("/a/b/c/d"));
  EXPECT_EQ((base / SubPath({"~", "x y"})).toString(), nativePath("/a/b/~/x y"));
  // Three ups against a base of two segments, the same limit as for text.
  EXPECT_EQ(pathErrorOf([&] { base / RelPath({}, 3); }), kOutsideRoot);
}

}  // namespace
}  // namespace vado
