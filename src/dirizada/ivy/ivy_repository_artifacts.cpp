// Artifact selection: which of a project's publications a dependency gets,
// and the URL of each.

#include <algorithm>
#include <utility>

#include "dirizada/core/dependency.h"
#include "dirizada/core/project.h"
#include "dirizada/ivy/ivy_repository.h"
#include "dirizada/maven/maven_attributes.h"
#include "platform/failure.h"

namespace dirizada::ivy {
namespace {

using core::Configuration;
using PublicationPtr = std::shared_ptr<const core::Publication>;

// Whether publications declared under `variant` go to a dependency that
// asks for `requested`: "*" always, else the requested configuration or one
// it extends.
bool matches(const core::Project& project, const std::optional<Configuration>& requested,
             const Configuration& variant) {
  if (variant == Configuration::all) return true;
  // A dependency without a requested configuration gets just the publications under "*".
  if (!requested) return false;
  if (variant == *requested) return true;
  const auto& all = project.allConfigurations();
  const auto extended = all.find(*requested);
  // If "test" extends "compile", a request for "test" accepts publications under "compile", but a
  // request for "compile" does not accept those under "test". A configuration the project doesn't
  // know matches only itself and "*".
  return extended != all.end() && extended->second.contains(variant);
}

// The cases exclude each other and the first that applies decides: given classifiers, then the
// dependency's publication name, its classifier, its type, and last its configuration alone. The
// configuration is checked in the last two cases only.
std::vector<PublicationPtr> chosenPublications(const core::Dependency& dependency, const core::Project& project,
                                               const std::optional<std::vector<core::Classifier>>& classifiers) {
  std::vector<PublicationPtr> chosen;
  const auto every = [&](auto&& accept) {
    for (const auto& [variant, publication] : project.publications0()) {
      if (accept(variant, *publication)) chosen.push_back(publication);
    }
  };
  const auto underMatchingConfiguration = [&](const core::Variant& variant) {
    const auto configuration = variant.asConfiguration();
    // A variant that is not a configuration yields false here.
    return configuration && matches(project, dependency.variantSelector().asConfiguration(), *configuration);
  };
  const core::Publication& requested = *dependency.publication();

  // An empty list is still a given list and selects nothing.
  if (classifiers) {
    every([&](const core::Variant&, const core::Publication& publication) {
      return std::find(classifiers->begin(), classifiers->end(), publication.classifier()) != classifiers->end();
    });
  } else if (!requested.name().empty()) {
    // A named publication is taken from the dependency without consulting the project's list. The
    // type must be filled in first, because a missing extension is derived from it.
    PublicationPtr named = dependency.publication();
    if (named->type().isEmpty()) named = named->withType(core::Type::jar);
    if (named->ext().isEmpty()) named = named->withExt(maven::MavenAttributes::typeExtension(named->type()));
    chosen.push_back(std::move(named));
  } else if (requested.classifier().nonEmpty()) {
    every([&](const core::Variant&, const core::Publication& publication) {
      return publication.classifier() == requested.classifier();
    });
  } else if (requested.type().nonEmpty()) {
    const auto& packaging = project.packagingOpt();
    every([&](const core::Variant& variant, const core::Publication& publication) {
      if (!underMatchingConfiguration(variant)) return false;
      // The second test lets a request by extension find the project's main file: with packaging
      // "bundle", a request for type "jar" accepts a publication of type "bundle" and extension
      // "jar".
      return publication.type() == requested.type() ||
             (publication.ext().value() == requested.type().value() && packaging && *packaging == publication.type());
    });
  } else {
    every([&](const core::Variant& variant, const core::Publication&) {
      if (variant.attributes()) {
        throw platform::Failure(platform::kRuntimeException,
                                "Cannot happen (IvyRepository doesn't return nor handle Gradle Module)");
      }
      return underMatchingConfiguration(variant);
    });
  }

  // A publication declared for several configurations is listed once under each, so a dependency
  // can select it repeatedly. Comparison is by value, and the first occurrence keeps its place.
  std::vector<PublicationPtr> distinct;
  for (PublicationPtr& publication : chosen) {
    const bool seen = std::any_of(distinct.begin(), distinct.end(),
                                  [&](const PublicationPtr& kept) { return *kept == *publication; });
    if (!seen) distinct.push_back(std::move(publication));
  }
  return distinct;
}

}  // namespace

IvyRepository::Publications IvyRepository::artifacts(
    const core::Dependency& dependency, const core::Project& project,
    const std::optional<std::vector<core::Classifier>>& classifiers) const {
  if (!fields_.withArtifacts) return {};
  // Whether the files may change is judged by the descriptor's version, while the URLs below use
  // the actual one.
  const bool changing = fields_.changingOpt.value_or(isSnapshot(project.version0()));
  Publications result;
  for (PublicationPtr& publication : chosenPublications(dependency, project, classifiers)) {
    const auto& classifier = publication->classifier();
    const auto url = fields_.pattern.substituteVariables(
        variables(*dependency.module(), project.actualVersion0(), publication->type().value(), publication->name(),
                  publication->ext().value(),
                  classifier.isEmpty() ? std::nullopt : std::optional<std::string>(classifier.value())));
    // The result has no room for an error, so a publication whose variables don't fill the pattern
    // is left out and the others are still returned.
    if (url.isLeft()) continue;
    // The pointer is moved last, since the URL above is built from the publication it points to.
    result.emplace_back(std::move(publication), withSideFiles(artifactFor(url.right(), changing, false)));
  }
  return result;
}

}  // namespace dirizada::ivy
