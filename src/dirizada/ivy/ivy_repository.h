#pragma once
// IvyRepository: a repository laid out by Ivy path patterns. It fills the
// variables of an artifact pattern (and of an optional descriptor pattern)
// from a module, version and publication to build the URLs of descriptors,
// artifacts and directory listings, reads descriptors into projects, lists
// versions from ".links" listings and chooses the files of a dependency.
// Every file comes through the caller's fetch function; the record never
// changes after construction.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dirizada/core/repository.h"
#include "dirizada/ivy/pattern.h"
#include "dirizada/ivy/properties_pattern.h"
#include "dirizada/util/authentication.h"
#include "dirizada/util/either.h"
#include "platform/once.h"

namespace dirizada::ivy {

class IvyRepository final : public core::Repository {
  struct BuildToken {
    explicit BuildToken() = default;
  };

 public:
  /// The nine fields, in their order of construction, equality and display.
  struct Fields {
    /// The artifact pattern; also the descriptor pattern without `metadataPatternOpt`.
    Pattern pattern;
    std::optional<Pattern> metadataPatternOpt = {};
    /// When set, whether every download may change; otherwise snapshots do.
    std::optional<bool> changingOpt = {};
    bool withChecksums = true;
    bool withSignatures = true;
    bool withArtifacts = true;
    /// Descriptors read lose the module attributes named "info.…".
    bool dropInfoAttributes = false;
    std::optional<util::Authentication> authentication = {};
    bool versionsCheckHasModule = true;

    bool operator==(const Fields&) const = default;
  };

  /// What `parse` needs besides the artifact pattern text.
  struct ParseOptions {
    std::optional<std::string> metadataPattern = {};
    std::optional<bool> changing = {};
    PropertiesPattern::Properties properties = {};
    bool withChecksums = true;
    bool withSignatures = true;
    bool withArtifacts = true;
    bool dropInfoAttributes = false;
    std::optional<util::Authentication> authentication = {};
    /// Replaces each "[defaultPattern]" by the default layout.
    bool substituteDefault = true;
  };

  using Publications = std::vector<std::pair<std::shared_ptr<const core::Publication>, util::Artifact>>;
  /// A listed directory's URL and its subdirectory names.
  using Entries = std::pair<std::string, std::vector<std::string>>;

  static std::shared_ptr<const IvyRepository> apply(Fields fields);
  /// The artifact pattern with every other field at its default.
  static std::shared_ptr<const IvyRepository> fromPattern(Pattern pattern);
  /// The repository of pattern texts with "${name}" properties, or the
  /// pattern's parse error or "Property(ies) not found: …".
  static util::Either<std::string, std::shared_ptr<const IvyRepository>> parse(std::string_view pattern,
                                                                               const ParseOptions& options);
  /// Whether the version's text ends with "SNAPSHOT", case as written.
  static bool isSnapshot(const version::Version& version);

  /// Only `apply` can call this (the token is private).
  IvyRepository(BuildToken, Fields fields);

  const Fields& fields() const { return fields_; }
  const Pattern& pattern() const { return fields_.pattern; }
  /// `metadataPatternOpt` when present, else `pattern`.
  const Pattern& metadataPattern() const;

  std::shared_ptr<const IvyRepository> withPattern(Pattern pattern) const;
  std::shared_ptr<const IvyRepository> withMetadataPatternOpt(std::optional<Pattern> pattern) const;
  std::shared_ptr<const IvyRepository> withAuthentication(std::optional<util::Authentication> authentication) const;

  /// The pattern variables of one file of the module: the organisation
  /// (also as "organization" and, dots as "/", "orgPath"), "module", "type",
  /// "artifact", "ext", then the module's attributes, then "classifier" and
  /// "revision" when given; a later entry replaces an earlier one.
  Pattern::Variables variables(const core::Module& module, const std::optional<version::Version>& version,
                               std::string_view type, std::string_view artifact, std::string_view ext,
                               const std::optional<std::string>& classifier) const;
  /// The artifact of a URL with this repository's credentials; `cacheErrors`
  /// asks the cache to remember a failed download.
  util::Artifact artifactFor(std::string url, bool changing, bool cacheErrors) const;

  /// The descriptor of the module at the version, read into its project
  /// (the version set as the project's actual one).
  Found find0(const std::shared_ptr<const core::Module>& module, const version::Version& version,
              const CacheFetch& fetch) const override;

  /// The metadata pattern's top-level chunks before the first equal to
  /// `chunk`; none without one.
  std::optional<Pattern> patternUpTo(const Pattern::Chunk& chunk) const;
  /// `patternUpTo` of "[revision]", computed once.
  const std::optional<Pattern>& revisionListingPatternOpt() const;
  /// The subdirectories of the directory the pattern names, read from its
  /// ".links" listing; none without a pattern. "." and ".." and names holding
  /// a separator, which would leave the directory, are dropped.
  util::EitherT<std::string, std::optional<Entries>> listing(const std::optional<Pattern>& pattern,
                                                             std::string_view what, const Pattern::Variables& variables,
                                                             const CacheFetch& fetch) const;
  /// The module's listed revisions that parse as versions, in listing order.
  util::EitherT<std::string, std::optional<std::pair<std::string, std::vector<version::Version>>>> availableVersions(
      const std::shared_ptr<const core::Module>& module, const CacheFetch& fetch) const;
  /// The listed versions with their greatest and greatest non-snapshot, and
  /// the listed directory; the empty listing and "" when the metadata
  /// pattern has no top-level "[revision]".
  Listing versions(const std::shared_ptr<const core::Module>& module, const CacheFetch& fetch) const override;

  /// The chosen publications of the dependency with their artifacts:
  /// `classifiers` when given, else the dependency's named publication, its
  /// classifier, its type, or the publications of its configuration.
  Publications artifacts(const core::Dependency& dependency, const core::Project& project,
                         const std::optional<std::vector<core::Classifier>>& classifiers) const override;

  /// "IvyRepository(<pattern>, <metadata pattern>, ...)", URL passwords and
  /// credentials masked.
  std::string toString() const override;
  bool operator==(const IvyRepository& other) const { return fields_ == other.fields_; }

 private:
  /// The checksum files and the signature the repository's flags ask for.
  util::Artifact withSideFiles(util::Artifact artifact) const;

  Fields fields_;
  mutable platform::OnceFlag revisionListingOnce_;
  mutable std::optional<Pattern> revisionListingPatternOpt_;
};

}  // namespace dirizada::ivy
