#pragma once
// brod::api::BuildCtx: what the launcher shares with the build tool's API
// about the build it runs in.

#include <optional>
#include <string>

#include "vado/path.h"

namespace brod::api {

struct BuildCtx {
  /// The workspace root, computed once: `BROD_WORKSPACE_ROOT` read against the
  /// working directory when the variable is set (also when set to the empty
  /// text), else the working directory.
  static const vado::Path& workspaceRoot();
  /// The root for a value of `BROD_WORKSPACE_ROOT` (none when unset) and a
  /// working directory.
  static vado::Path workspaceRootFor(const std::optional<std::string>& variable, const vado::Path& pwd);
};

}  // namespace brod::api
