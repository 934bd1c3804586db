#pragma once
// Where a fetched project came from, and what files it offers for a
// dependency of that project. Repositories are artifact sources; the
// resolution keeps the source beside each project it caches.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dirizada/core/coordinates.h"
#include "dirizada/core/variant.h"
#include "dirizada/core/variant_selector.h"
#include "dirizada/util/artifact.h"

namespace dirizada::core {

class Dependency;
class Project;
class Publication;

class ArtifactSource {
 public:
  virtual ~ArtifactSource() = default;

  /// The files the source's layout names for the dependency, for
  /// `classifiers` when given.
  virtual std::vector<std::pair<std::shared_ptr<const Publication>, util::Artifact>> artifacts(
      const Dependency& dependency, const Project& project,
      const std::optional<std::vector<Classifier>>& classifiers) const = 0;
  /// The files of the Gradle variant the dependency selects; only a Maven
  /// repository has them, so nothing by default.
  virtual std::vector<std::pair<VariantPublication, util::Artifact>> moduleArtifacts(
      const Dependency& dependency, const Project& project,
      const std::optional<VariantSelector::AttributesBased>& extraAttributes) const;
  virtual std::string toString() const = 0;
};

/// A project as the resolution caches it, with the source that supplied it.
struct CachedProject {
  std::shared_ptr<const ArtifactSource> source;
  std::shared_ptr<const Project> project;

  bool operator==(const CachedProject& other) const;
  /// "(<source>,Project(...))".
  std::string toString() const;
};

}  // namespace dirizada::core
