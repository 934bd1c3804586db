/*
 * Settles the workspace root once per process, so later changes to the variable or working
 * directory go unseen; the choice itself depends only on its arguments.
 */
#include "brod/api/build_ctx.h"

#include "platform/env.h"
#include "vado/dirs.h"

namespace brod::api {

const vado::Path& BuildCtx::workspaceRoot() {
  static const vado::Path value = workspaceRootFor(platform::getEnv("BROD_WORKSPACE_ROOT"), vado::pwd());
  return value;
}

vado::Path BuildCtx::workspaceRootFor(const std::optional<std::string>& variable, const vado::Path& pwd) {
  if (!variable) return pwd;
  return vado::Path::apply(*variable, pwd);
}

}  // namespace brod::api
