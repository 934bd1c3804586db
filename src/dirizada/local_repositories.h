#pragma once
// The repositories on the user's own disk: the local Ivy repository and Ivy
// cache under the Ivy home ("dirizada.ivy.home", else "ivy.home", else
// ".ivy2" in "user.home"), and the local Maven repository. Each is computed
// on first use and kept for the process; later property changes are not seen.

#include <memory>
#include <string>

#include "dirizada/ivy/ivy_repository.h"
#include "dirizada/maven/maven_repository.h"

namespace dirizada {

struct LocalRepositories {
  /// The Ivy home's file URI, ending in "/".
  static const std::string& ivy2HomeUri();
  /// The default Ivy layout under "local/" of the Ivy home.
  static const std::shared_ptr<const ivy::IvyRepository>& ivy2Local();

  /// Repositories that read files other tools manage.
  struct Dangerous {
    /// Ivy's own cache layout under "cache/" of the Ivy home, without
    /// checksums or signatures. A home whose URI breaks the pattern syntax
    /// raises "Cannot happen"; the next use tries again.
    static const std::shared_ptr<const ivy::IvyRepository>& ivy2Cache();
    /// ".m2/repository" in "user.home".
    static const std::shared_ptr<const maven::MavenRepository>& maven2Local();
  };
};

}  // namespace dirizada
