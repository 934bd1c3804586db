#pragma once
// The accumulator of one POM on the event-driven road: the handler rows write
// its fields while the document is read, and `project` assembles the result
// once the parse is over. Fields that hold "the item being read" (a licence,
// the SCM, a dependency and its exclusion, a profile and its activation) are
// reset by the section rows that enclose them.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dirizada/core/activation.h"
#include "dirizada/core/coordinates.h"
#include "dirizada/core/dependency.h"
#include "dirizada/core/info.h"
#include "dirizada/core/minimized_exclusions.h"
#include "dirizada/core/profile.h"
#include "dirizada/core/project.h"
#include "dirizada/core/variant.h"
#include "dirizada/util/date_time.h"
#include "dirizada/util/either.h"
#include "dirizada/version/version_constraint.h"

namespace dirizada::maven {

struct PomParserState {
  using VariantEntry = std::pair<core::Variant::Configuration, std::shared_ptr<const core::Dependency>>;

  std::string groupId;
  std::optional<std::string> artifactIdOpt;
  std::string version;
  std::optional<std::string> parentGroupIdOpt;
  std::optional<std::string> parentArtifactIdOpt;
  std::string parentVersion;
  std::string description;
  std::string url;
  std::vector<core::Info::License> licenseInfo;
  std::string licenseName;
  std::optional<std::string> licenseUrl;
  std::optional<std::string> licenseDistribution;
  std::optional<std::string> licenseComments;
  /// Never filled from a POM; kept so the information record is built whole.
  std::vector<core::Info::Developer> developers;
  std::optional<util::DateTime> publication;
  std::optional<core::Info::Scm> scmOpt;
  std::optional<std::string> scmUrl;
  std::optional<std::string> scmConnection;
  std::optional<std::string> scmDeveloperConnection;
  std::optional<core::Type> packagingOpt;
  std::vector<VariantEntry> dependencies;
  std::vector<VariantEntry> dependencyManagement;
  std::vector<core::Project::Property> properties;
  std::optional<core::Organization> relocationGroupIdOpt;
  std::optional<core::ModuleName> relocationArtifactIdOpt;
  std::optional<version::VersionConstraint> relocationVersionOpt;
  std::optional<core::Organization> dependencyGroupIdOpt;
  std::optional<core::ModuleName> dependencyArtifactIdOpt;
  std::string dependencyVersion;
  bool dependencyOptional = false;
  core::Configuration dependencyScope;
  core::Type dependencyType;
  core::Classifier dependencyClassifier;
  std::set<core::MinimizedExclusions::Pair> dependencyExclusions;
  std::string dependencyExclusionGroupId = "*";
  std::string dependencyExclusionArtifactId = "*";
  std::optional<std::string> propertyNameOpt;
  std::string profileId;
  std::vector<core::Profile::Entry> profileDependencies;
  std::vector<core::Profile::Entry> profileDependencyManagement;
  std::map<std::string, std::string> profileProperties;
  std::vector<core::Activation::PropertyCondition> profileActivationProperties;
  std::optional<bool> profileActiveByDefaultOpt;
  std::optional<std::string> profilePropertyNameOpt;
  std::optional<std::string> profilePropertyValueOpt;
  std::optional<std::string> profileActivationOsArchOpt;
  std::optional<std::string> profileActivationOsFamilyOpt;
  std::optional<std::string> profileActivationOsNameOpt;
  std::optional<std::string> profileActivationOsVersionOpt;
  std::optional<core::Activation::Jdk> profileActivationJdkOpt;
  std::vector<core::Profile> profiles;
  /// The first element the rows could not turn into a record (a dependency
  /// without coordinates, an activation property without a name); it makes
  /// the whole read fail once the project's own coordinates pass.
  std::optional<std::string> elementErrorOpt;

  /// The error message of the first failing check, or the project; changes nothing.
  util::Either<std::string, core::Project> project() const;
  /// What project() gives, written to `fields` with the state's lists moved
  /// there rather than copied, for the one read that follows a parse; the
  /// error message when a check fails.
  std::optional<std::string> moveIntoFields(core::Project::Fields& fields);
};

}  // namespace dirizada::maven
