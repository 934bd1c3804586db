#pragma once
// The dependencies a fetched project brings into a resolution for the
// dependency it was fetched for: its properties completed by its parents',
// the part of the project that dependency selects (configurations or a
// Gradle variant), its dependency management and the overrides and
// exclusions passed down, and for each declared dependency whether it is
// followed and with which selector.

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "dirizada/core/coordinates.h"
#include "dirizada/core/module_version.h"
#include "dirizada/core/project.h"
#include "dirizada/core/resolution_parents.h"
#include "dirizada/core/resolution_properties.h"
#include "dirizada/core/variant_error.h"
#include "dirizada/core/variant_selector.h"
#include "dirizada/util/either.h"

namespace dirizada::core {

class Dependency;

/// Projects' properties completed by their parents' ones, kept for every
/// dependency that selects a part of the same project: a project and the
/// parents its lookup finds give the same dictionary each time. Several
/// threads may use it.
class InheritedProperties {
 public:
  /// The parents' properties, then the project's own, then its static ones.
  std::shared_ptr<const PropertyDictionary> of(const std::shared_ptr<const Project>& project,
                                               const ProjectLookup& lookup);

 private:
  // A project's dictionary for the parents that were found for it.
  struct Known {
    std::shared_ptr<const Project> project;
    // The parents found, nearest first.
    std::vector<std::shared_ptr<const Project>> found;
    PropertyDictionary dictionary;
    // The one kept for other parents of the same project.
    std::shared_ptr<const Known> other;
  };

  std::mutex mutex_;
  // Each known entry keeps its project, so no other project takes its address.
  std::unordered_map<const Project*, std::shared_ptr<const Known>> known_;
};

/// What the resolution state contributes to `finalDependencies`.
struct FinalDependenciesContext {
  Configuration defaultConfiguration;
  VariantSelector::AttributesBased defaultVariantAttributes;
  /// The fetched projects, for the parents.
  ProjectLookup lookup;
  bool keepProvidedDependencies = false;
  bool forceDepMgmtVersions = false;
  bool enableDependencyOverrides = true;
  /// Shared by the states a resolution steps through.
  std::shared_ptr<InheritedProperties> inheritedProperties = std::make_shared<InheritedProperties>();
};

using FinalDependencies = util::Either<VariantError, std::vector<std::shared_ptr<const Dependency>>>;

/// The followed dependencies of `project`, in declaration order after
/// management, or the variant error of selecting the part `from` asks for.
FinalDependencies finalDependencies(const std::shared_ptr<const Dependency>& from,
                                    const std::shared_ptr<const Project>& project,
                                    const FinalDependenciesContext& context);

}  // namespace dirizada::core
