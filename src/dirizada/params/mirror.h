#pragma once
// Mirror: redirects the requests meant for some repositories elsewhere.
// Mirror strings are "dest=source1;source2;...", optionally after "maven:"
// (the default) or "tree:". Applying a list of mirrors to a list of
// repositories replaces each repository by the first mirror's rewrite of
// it, then drops repeated repositories.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dirizada/core/repository.h"
#include "dirizada/util/either.h"

namespace dirizada::params {

using RepositoryPtr = std::shared_ptr<const core::Repository>;

class Mirror {
 public:
  using MirrorPtr = std::shared_ptr<const Mirror>;

  virtual ~Mirror() = default;
  /// The repository as this mirror rewrites it, or none when it does not apply.
  virtual std::optional<RepositoryPtr> matches(const RepositoryPtr& repository) const = 0;
  virtual std::string toString() const = 0;

  /// A mirror string, or "Invalid mirror definition '...', expected 'dest=source1;source2;...'".
  static util::Either<std::string, MirrorPtr> parse(std::string_view text);
  /// The destination and the sources of the text after the kind prefix,
  /// each trimmed, empty sources dropped.
  static util::Either<std::string, std::pair<std::string, std::vector<std::string>>> parseMirrorString(
      std::string_view text);
  /// Each repository replaced by the first mirror that matches it (mirrors
  /// never chain), then every repository equal to an earlier one dropped.
  static std::vector<RepositoryPtr> replace(const std::vector<RepositoryPtr>& repositories,
                                            const std::vector<MirrorPtr>& mirrors);
  /// Value equality of the repositories mirrors know (Maven and Ivy);
  /// identity for any other.
  static bool sameRepository(const core::Repository& a, const core::Repository& b);
  /// Value equality of the mirror kinds (Maven and tree); identity for any other.
  static bool sameMirror(const Mirror& a, const Mirror& b);
};

}  // namespace dirizada::params
