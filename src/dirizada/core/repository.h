#pragma once
// Repository: where the resolver asks for a module's project at a version,
// its version listing, and the files of a dependency. Implementations give
// `find0`, `versions` and `artifacts`; turning a version constraint (a
// latest selector, a preferred version or an interval) into one project
// lookup is the same for all and lives here. Nothing is fetched when a
// query is made: the work happens when the returned task runs.

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "dirizada/core/artifact_source.h"
#include "dirizada/core/module.h"
#include "dirizada/core/versions.h"
#include "dirizada/util/artifact.h"
#include "dirizada/util/either_t.h"
#include "dirizada/version/version.h"
#include "dirizada/version/version_constraint.h"

namespace dirizada::core {

class Repository : public ArtifactSource, public std::enable_shared_from_this<Repository> {
 public:
  /// Reads one file: its text, or one error message.
  using CacheFetch = std::function<util::EitherT<std::string, std::string>(const util::Artifact&)>;
  /// A project with the repository that supplied it, or one error message.
  using Found = util::EitherT<std::string, CachedProject>;
  /// A version listing and where it was read, or one error message.
  using Listing = util::EitherT<std::string, std::pair<Versions, std::string>>;

  /// The project of the module at exactly this version, this repository as
  /// its source.
  virtual Found find0(const std::shared_ptr<const Module>& module, const version::Version& version,
                      const CacheFetch& fetch) const = 0;
  virtual Listing versions(const std::shared_ptr<const Module>& module, const CacheFetch& fetch) const = 0;

  /// A latest selector takes the listing's latest of that kind when the
  /// interval holds it; a preferred version is looked up as it is, without
  /// a listing; an interval tries its listed candidates, best first, until
  /// one is found.
  Found findFromVersionConstraint(const std::shared_ptr<const Module>& module,
                                  const version::VersionConstraint& constraint, const CacheFetch& fetch) const;

  /// The conventional side files of a repository file.
  class ArtifactExtensions {
   public:
    /// "MD5", "SHA-1" and "SHA-256" checksum files beside the file, replacing
    /// entries of those kinds.
    static util::Artifact withDefaultChecksums(util::Artifact artifact);
    /// An optional ".asc" signature, with its own checksums, as extra "sig".
    static util::Artifact withDefaultSignature(util::Artifact artifact);
  };
};

}  // namespace dirizada::core
