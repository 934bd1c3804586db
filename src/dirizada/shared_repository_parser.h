#pragma once
// The keywords and prefixes of repository strings ("central", "sonatype:NAME",
// "ivy:PATTERN|METADATA", ...). Anything else becomes a Maven repository
// rooted at the text itself; checking that root is the caller's business.

#include <memory>
#include <string>
#include <string_view>

#include "dirizada/core/repository.h"
#include "dirizada/util/either.h"

namespace dirizada {

using RepositoryPtr = std::shared_ptr<const core::Repository>;

struct SharedRepositoryParser {
  /// The repository the text names, or the error of a bad "ivy:" pattern.
  static util::Either<std::string, RepositoryPtr> repository(std::string_view text);
};

}  // namespace dirizada
