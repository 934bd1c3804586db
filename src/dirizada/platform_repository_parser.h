#pragma once
// One repository string: the local repositories by name ("ivy2Local",
// "ivy2Cache", "m2Local"), else a keyword or root whose base address must be
// a URL or a path with a "/". User-info in that URL becomes the
// repository's credentials and leaves its root.

#include <string>
#include <string_view>

#include "dirizada/shared_repository_parser.h"
#include "dirizada/util/either.h"

namespace dirizada {

struct PlatformRepositoryParser {
  /// The repository, or the error text; messages mask a URL's password.
  static util::Either<std::string, RepositoryPtr> repository(std::string_view text);
};

}  // namespace dirizada
