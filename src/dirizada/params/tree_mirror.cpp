/*
 * Builds a rewritten copy of a Maven or Ivy repository whose location fits a source prefix, and
 * gives back nothing for an unmatched repository or one of another kind.
 */
#include "dirizada/params/tree_mirror.h"

#include "dirizada/ivy/ivy_repository.h"
#include "dirizada/maven/maven_repository.h"
#include "platform/record_text.h"

namespace dirizada::params {

std::optional<RepositoryPtr> TreeMirror::matches(const RepositoryPtr& repository) const {
  if (const auto* maven = dynamic_cast<const maven::MavenRepository*>(repository.get())) {
    const std::string& root = maven->root();
    for (const std::string& prefix : from_) {
      // The "/" check keeps a prefix from matching inside a longer name: with source "r/m2" and
      // target "q", "r/m2/x" becomes "q/x" while "r/m2x" is skipped.
      if (root != prefix && !(root.starts_with(prefix) && root.compare(prefix.size(), 1, "/") == 0)) continue;
      maven::MavenRepository::Fields fields = maven->fields();
      fields.root = to_ + root.substr(prefix.size());
      // The copy must not carry the source's credentials over to the mirror.
      fields.authentication.reset();
      return maven::MavenRepository::apply(std::move(fields));
    }
    return std::nullopt;
  }
  const auto* ivy = dynamic_cast<const ivy::IvyRepository*>(repository.get());
  if (!ivy) return std::nullopt;
  const auto& metadata = ivy->fields().metadataPatternOpt;
  for (const std::string& prefix : from_) {
    // One prefix has to fit both patterns, or the next is tried; an absent metadata pattern does
    // not block the match.
    if (!ivy->pattern().startsWith(prefix) || (metadata && !metadata->startsWith(prefix))) continue;
    ivy::IvyRepository::Fields fields = ivy->fields();
    fields.pattern = fields.pattern.stripPrefix(prefix).addPrefix(to_);
    if (metadata) fields.metadataPatternOpt = metadata->stripPrefix(prefix).addPrefix(to_);
    fields.authentication.reset();
    return ivy::IvyRepository::apply(std::move(fields));
  }
  return std::nullopt;
}

std::string TreeMirror::toString() const { return "TreeMirror(" + platform::textOf(from_) + ", " + to_ + ")"; }

}  // namespace dirizada::params
