/*
 * Tests a repository's kind first and its root second, then builds a new repository from a changed
 * copy of its fields.
 */
#include "dirizada/params/maven_mirror.h"

#include <algorithm>

#include "dirizada/maven/maven_repository.h"
#include "platform/record_text.h"

namespace dirizada::params {

// The wildcard search reads from_, as the parameter has already been moved from, so from_ must
// stay declared before matchesAll_.
MavenMirror::MavenMirror(std::vector<std::string> from, std::string to)
    : from_(std::move(from)),
      to_(std::move(to)),
      matchesAll_(std::find(from_.begin(), from_.end(), "*") != from_.end()) {}

std::optional<RepositoryPtr> MavenMirror::matches(const RepositoryPtr& repository) const {
  const auto* maven = dynamic_cast<const maven::MavenRepository*>(repository.get());
  if (!maven) return std::nullopt;
  // Roots are compared whole, so a source must be written exactly as the repository's root.
  if (!matchesAll_ && std::find(from_.begin(), from_.end(), maven->root()) == from_.end()) return std::nullopt;
  maven::MavenRepository::Fields fields = maven->fields();
  fields.root = to_;
  fields.authentication.reset();
  fields.versionsCheckHasModule = false;
  return maven::MavenRepository::apply(std::move(fields));
}

std::string MavenMirror::toString() const { return "MavenMirror(" + platform::textOf(from_) + ", " + to_ + ")"; }

}  // namespace dirizada::params
