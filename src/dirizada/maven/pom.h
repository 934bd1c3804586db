#pragma once
// The tree reader of POM and maven-metadata.xml documents: it walks a parsed
// element tree through the node view and gives either an error text or a
// record of the dependency model. Lookups take the first child with a given
// label and ignore later ones; lists keep document order; the first failing
// check decides the error. Nothing here keeps state.
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dirizada/core/activation.h"
#include "dirizada/core/coordinates.h"
#include "dirizada/core/info.h"
#include "dirizada/core/module.h"
#include "dirizada/core/profile.h"
#include "dirizada/core/project.h"
#include "dirizada/core/snapshot_versioning.h"
#include "dirizada/core/versions.h"
#include "dirizada/util/either.h"
#include "dirizada/util/xml.h"
#include "dirizada/version/version.h"
#include "dirizada/version/version_constraint.h"

namespace dirizada::maven {

class Pom {
 public:
  using Node = util::Xml::Node;
  template <class T>
  using Result = util::Either<std::string, T>;
  /// A dependency with its POM scope as configuration.
  using DependencyEntry = std::pair<core::Configuration, std::shared_ptr<const core::Dependency>>;
  using Property = std::pair<std::string, std::string>;
  using ProfileActivation = std::pair<std::optional<bool>, core::Activation>;

  /// The project of a root "project" element; the caller checks the label.
  static Result<core::Project> project(const Node& project);
  /// Description, home page, licences, developers and SCM entry; never fails.
  static core::Info projectInfo(const Node& project);

  /// The groupId / artifactId coordinates, validated then trimmed; a given
  /// default replaces a missing or invalid value silently.
  static Result<std::shared_ptr<const core::Module>> module(const Node& node,
                                                            std::optional<core::Organization> defaultOrganization,
                                                            std::optional<core::ModuleName> defaultName);
  static Result<DependencyEntry> dependency(const Node& dependency);
  /// The trimmed "version" child text, unparsed; the empty text when missing.
  static version::VersionConstraint readVersionConstraint(const Node& node);
  /// The trimmed "version" child text; the empty version when missing.
  static version::Version readVersion(const Node& node);
  /// (label, trimmed text content) of an element; an error for other nodes.
  static Result<Property> property(const Node& node);
  static std::optional<core::Type> packagingOpt(const Node& project);
  /// The child text of `label`, or the empty text.
  static std::string textOrEmpty(std::string_view label, std::string_view description, const Node& node);
  /// Adds the optional dependencies of the `sources` configurations, made
  /// non-optional, under `target`, and lets `target` extend the non-empty sources.
  static core::Project addOptionalDependenciesInConfig(const core::Project& project,
                                                       const std::set<core::Configuration>& sources,
                                                       const core::Configuration& target);
  /// The same, in place on a project's fields.
  static void addOptionalDependenciesInConfig(core::Project::Fields& fields,
                                              const std::set<core::Configuration>& sources,
                                              const core::Configuration& target);

  static Result<core::Profile> profile(const Node& profile);
  /// The default flag and the conditions of an "activation" element, texts as written.
  static ProfileActivation profileActivation(const Node& activation);

  /// The version listing of a maven-metadata.xml root element.
  static Result<core::Versions> versions(const Node& metadata);
  /// The snapshot builds of a snapshot version's maven-metadata.xml root element.
  static Result<core::SnapshotVersioning> snapshotVersioning(const Node& metadata);
  static Result<core::SnapshotVersion> snapshotVersion(const Node& snapshotVersion);
  /// The entry made up from the version, timestamp and build number of an
  /// older document: classifier and extension "*".
  static core::SnapshotVersion guessedSnapshotVersion(std::string_view version, std::string_view timestamp,
                                                      std::int32_t buildNumber);
};

}  // namespace dirizada::maven
