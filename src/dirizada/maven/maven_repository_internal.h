#pragma once
// MavenRepositoryInternal: the work behind a Maven repository. It maps
// modules, versions and publications to file URLs under the root, fetches
// and reads POMs and maven-metadata.xml through the caller's fetch function
// (timestamped snapshots through the version-level metadata), lists a
// module's versions, and turns a resolved dependency into its files. It holds
// no mutable state; every operation may run on any thread.
//
// Layout: root/org/segments/name/baseVersion/name-version[-classifier].ext,
// with maven-metadata.xml beside the versions (module level) and beside the
// files (version level). No segment is escaped; every name from outside is
// checked before it becomes one (maven_names.h).

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dirizada/core/coordinates.h"
#include "dirizada/core/dependency.h"
#include "dirizada/core/module.h"
#include "dirizada/core/project.h"
#include "dirizada/core/publication.h"
#include "dirizada/core/repository.h"
#include "dirizada/core/snapshot_versioning.h"
#include "dirizada/core/variant.h"
#include "dirizada/core/variant_selector.h"
#include "dirizada/util/artifact.h"
#include "dirizada/util/authentication.h"
#include "dirizada/util/either.h"
#include "dirizada/util/either_t.h"
#include "dirizada/version/version.h"

namespace dirizada::maven {

class MavenRepositoryInternal {
 public:
  using CacheFetch = core::Repository::CacheFetch;
  template <class T>
  using Deferred = util::EitherT<std::string, T>;
  /// A lookup's project is made once and shared from there on: each step of
  /// the lookup's chain would otherwise copy every field of it.
  using ProjectPtr = std::shared_ptr<const core::Project>;
  using Listing = core::Repository::Listing;
  using Publications = std::vector<std::pair<std::shared_ptr<const core::Publication>, util::Artifact>>;
  using VariantFiles = std::vector<std::pair<core::VariantPublication, util::Artifact>>;
  using Path = std::vector<std::string>;

  MavenRepositoryInternal(std::string root, std::optional<util::Authentication> authentication,
                          std::optional<bool> changing, bool checkModule);

  const std::string& root() const { return root_; }

  /// compile; runtime < compile; default < runtime; test < runtime.
  static const core::Project::ConfigurationMap& defaultConfigurations();

  /// Ends with "SNAPSHOT" (case as written), or is a timestamped snapshot
  /// ("[prefix-]yyyyMMdd.HHmmss-build").
  static bool isSnapshot(const version::Version& version);
  /// A timestamped snapshot's "prefix-SNAPSHOT" (or "SNAPSHOT"); any other text unchanged.
  static version::Version toBaseVersion(const version::Version& version);
  /// The value of the first entry, in document order, whose classifier and
  /// extension match (or are "*"); none when that value is empty.
  static std::optional<version::Version> mavenVersioning(const core::SnapshotVersioning& versioning,
                                                         const core::Classifier& classifier,
                                                         const core::Extension& extension);

  /// The organisation's dot-separated segments (trailing empty ones dropped), then the name.
  static Path modulePath(const core::Module& module);
  /// modulePath, then the base version.
  static Path moduleVersionPath(const core::Module& module, const version::Version& version);
  /// root/a/b/c, or root/a/b/c/ in directory form.
  std::string urlFor(const Path& path, bool isDir = false) const;

  /// The POM ("pom") or Gradle module file ("module") of the version, named
  /// after the snapshot value when there is one.
  util::Artifact projectArtifact(const core::Module& module, const version::Version& version,
                                 const std::optional<version::Version>& snapshotValue,
                                 const core::Extension& extension) const;
  /// The version-level maven-metadata.xml.
  util::Artifact actualSnapshotVersioningArtifact(const core::Module& module, const version::Version& version) const;
  /// The module-level maven-metadata.xml, whose failed download the cache remembers.
  util::Artifact versionsArtifact(const core::Module& module) const;
  /// A plain artifact of a URL of this repository: no checksums, no signature.
  util::Artifact artifactFor(std::string url, bool changing) const;

  /// The project of the module at the version (see maven_lookup.cpp).
  Deferred<ProjectPtr> find(const std::shared_ptr<const core::Module>& module, const version::Version& version,
                            const CacheFetch& fetch) const;
  /// The project from the file named after the snapshot value, if any; the
  /// version set as actual when the file's own differs.
  Deferred<ProjectPtr> findVersioning(const std::shared_ptr<const core::Module>& module,
                                      const version::Version& version,
                                      const std::optional<version::Version>& snapshotValue,
                                      const CacheFetch& fetch) const;
  Deferred<ProjectPtr> fetchArtifactForModuleName(const std::shared_ptr<const core::Module>& module,
                                                  const version::Version& version,
                                                  const std::optional<version::Version>& snapshotValue,
                                                  const CacheFetch& fetch) const;
  Deferred<core::SnapshotVersioning> snapshotVersioning(const core::Module& module, const version::Version& version,
                                                        const CacheFetch& fetch) const;
  /// The project of a POM text, post-processed; a text that is no POM
  /// (not well-formed XML) gives "Error parsing <url>: …".
  static util::Either<std::string, ProjectPtr> parsePom(std::string_view text, std::string_view url);
  /// The project of a Gradle module file's text, with the module and
  /// version asked for; a text that is no module file gives "Error reading <url>: …".
  static util::Either<std::string, core::Project> parseModule(const std::shared_ptr<const core::Module>& module,
                                                              const std::string& version, std::string_view text,
                                                              std::string_view url);
  /// The Maven configurations, and the optional dependencies of "" and
  /// "default" copied under "optional", set on a read project's fields.
  static void postProcessProject(core::Project::Fields& fields);

  /// The listing page route, else maven-metadata.xml (the latter alone when
  /// the repository is changing).
  Listing fetchVersions(const std::shared_ptr<const core::Module>& module, const CacheFetch& fetch) const;
  Listing versionsFromListing(const core::Module& module, const CacheFetch& fetch) const;
  Listing viaMetadata(const core::Module& module, const CacheFetch& fetch) const;

  /// The publications of the dependency with their artifacts (see
  /// maven_artifacts.cpp); raises a Failure when a name that would enter a
  /// URL is refused.
  Publications artifacts(const core::Dependency& dependency, const core::Project& project,
                         const std::optional<std::vector<core::Classifier>>& overrideClassifiers) const;
  /// The files of the Gradle variant the dependency selects; raises the
  /// variant error when none fits and no extra attributes were given.
  VariantFiles moduleArtifacts(const core::Dependency& dependency, const core::Project& project,
                               const std::optional<core::VariantSelector::AttributesBased>& extraAttributes) const;

 private:
  bool changingFor(const version::Version& version) const;
  /// `artifactFor` with the default checksums and signature.
  util::Artifact withDefaults(std::string url, bool changing) const;
  Deferred<ProjectPtr> pomProjectTask(const util::Artifact& pom, const CacheFetch& fetch) const;
  /// The Gradle module file, else the POM, which then waits for the module
  /// file's outcome to be in the cache.
  Deferred<ProjectPtr> moduleProjectTask(const std::shared_ptr<const core::Module>& module,
                                         const version::Version& version,
                                         const std::optional<version::Version>& snapshotValue,
                                         const CacheFetch& fetch) const;
  util::Artifact artifactOf(const core::Module& module, const core::Project& project,
                            const core::Publication& publication) const;

  std::string root_;
  std::optional<util::Authentication> authentication_;
  std::optional<bool> changing_;
  bool checkModule_;
};

}  // namespace dirizada::maven
