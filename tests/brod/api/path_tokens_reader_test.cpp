/*
 * Checks that the reader turns its last token into a path: absolute tokens stand alone, and
 * relative ones are appended to the workspace root. The root comes from the environment of the
 * test process, so expected values are built from it and not spelled out.
 */
#include "brod/api/path_tokens_reader.h"

#include <gtest/gtest.h>

#include "brod/api/build_ctx.h"
#include "vado/path_error.h"
#include "vado/rel_path.h"

namespace brod::api {
namespace {

TEST(PathTokensReader, ReadsTheLastTokenAgainstTheWorkspaceRoot) {
  const PathTokensReader& reader = *PathTokensReader::instance();
  const vado::Path& root = BuildCtx::workspaceRoot();
  const std::pair<std::vector<std::string>, vado::Path> cases[] = {
      {{"/opt/x"}, vado::Path::apply("/opt/x")},      {{"/opt/../x"}, vado::Path::apply("/x")},
      {{"x/y"}, root / vado::RelPath::apply("x/y")},  {{"./x/./y"}, root / vado::RelPath::apply("x/y")},
      {{"a", "b"}, root / vado::RelPath::apply("b")}, {{""}, root},
  };
  for (const auto& [tokens, expected] : cases) {
    EXPECT_EQ(reader.read(tokens).value(), expected) << tokens.back();
  }
  // With the root at "/" there is no parent to climb to and the read would throw, so this case
  // needs at least one segment.
  if (root.segmentCount() > 0) {
    EXPECT_EQ(reader.read({"../up"}).value(), root / vado::RelPath::apply("../up"));
  }
}

TEST(PathTokensReader, ClimbingAboveTheRootRaisesThePathFailure) {
  std::string tooHigh;
  // The <= gives one step more than the root has segments: a root /a/b gets "../../../", which
  // leaves the file system root.
  for (int i = 0; i <= BuildCtx::workspaceRoot().segmentCount(); ++i) tooHigh += "../";
  EXPECT_THROW(PathTokensReader::instance()->read({tooHigh}), vado::AbsolutePathOutsideRoot);
}

TEST(PathTokensReader, IsAPlainValueReader) {
  const PathTokensReader& reader = *PathTokensReader::instance();
  EXPECT_EQ(reader.shortName(), "path");
  EXPECT_FALSE(reader.allowEmpty());
  EXPECT_FALSE(reader.alwaysRepeatable());
  EXPECT_FALSE(reader.isConstant());
  EXPECT_FALSE(reader.isLeftover());
}

}  // namespace
}  // namespace brod::api
