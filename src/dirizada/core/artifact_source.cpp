/*
 * Supplies the default answer of sources without variant files, and the comparison and text of a
 * cached project.
 */
#include "dirizada/core/artifact_source.h"

#include "dirizada/core/project.h"

namespace dirizada::core {

std::vector<std::pair<VariantPublication, util::Artifact>> ArtifactSource::moduleArtifacts(
    const Dependency&, const Project&, const std::optional<VariantSelector::AttributesBased>&) const {
  return {};
}

bool CachedProject::operator==(const CachedProject& other) const {
  // Sources compare by identity, projects by value; the pointer test spares the deep comparison
  // when both share one project.
  return source == other.source && (project == other.project || *project == *other.project);
}

std::string CachedProject::toString() const {
  return std::string("(")
      .append(source ? source->toString() : "null")
      .append(",")
      .append(project->toString())
      .append(")");
}

}  // namespace dirizada::core
