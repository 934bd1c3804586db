/*
 * Checks how the workspace root follows from an environment variable: unset or empty gives the
 * working directory, an absolute path stands alone and a relative one is appended.
 * workspaceRootFor takes both inputs as arguments and is checked by table; workspaceRoot reads the
 * environment and keeps its first answer.
 */
#include "brod/api/build_ctx.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/environment_variables.h"
#include "support/native_path.h"
#include "vado/dirs.h"
#include "vado/path_error.h"
#include "vado/sub_path.h"

namespace brod::api {
namespace {

TEST(BuildCtx, WorkspaceRootIsTheVariableReadAgainstTheWorkingDirectory) {
  struct Case {
    std::optional<std::string> variable;
    std::string_view expected;
  };
  const Case cases[] = {
      {std::nullopt, "/w"}, {"", "/w"},          {"/r", "/r"}, {"/r/./s/../t/", "/r/t"},
      {"sub", "/w/sub"},    {"a/./b", "/w/a/b"}, {"..", "/"},
  };
  const vado::Path pwd = vado::Path::apply("/w");
  for (const Case& c : cases) {
    EXPECT_EQ(BuildCtx::workspaceRootFor(c.variable, pwd).toString(), testing_support::nativePath(c.expected))
        << c.variable.value_or("(unset)");
  }
  // From /w one ".." reaches "/", as in the table; a second has nothing left to climb.
  EXPECT_THROW(BuildCtx::workspaceRootFor("../..", pwd), vado::AbsolutePathOutsideRoot);
}

// One sequence, because the root is computed once per process and this is the
// only test that asks for it.
TEST(BuildCtx, WorkspaceRootIsComputedOnceFromTheEnvironment) {
  ASSERT_TRUE(testing_support::setVariable("BROD_WORKSPACE_ROOT", "sub"));
  const vado::Path expected = vado::pwd() / vado::SubPath({"sub"});
  EXPECT_EQ(BuildCtx::workspaceRoot(), expected);

  // A root computed again would now be /elsewhere, so the unchanged answer shows that the first
  // one was kept.
  ASSERT_TRUE(testing_support::setVariable("BROD_WORKSPACE_ROOT", "/elsewhere"));
  EXPECT_EQ(BuildCtx::workspaceRoot(), expected);
  testing_support::unsetVariable("BROD_WORKSPACE_ROOT");
}

}  // namespace
}  // namespace brod::api
