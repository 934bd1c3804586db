#pragma once
// The dependencies a fetched project brings into a resolution for the
// dependency it was fetched for: its properties completed by its parents',
// the part of the project that dependency selects (configurations or a
// Gradle variant), its dependency management and the overrides and
// exclusions passed down, and for each declared dependency whether it is
// followed and with which selector.

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>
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
/// parents its lookup finds give the same dictionary each time. Only long
/// lists are kept; short ones are read again. The states a resolution steps
/// through share one, and so do the runs resolved again from the same state:
/// it keeps no project alive, and drops the entries of projects no one holds
/// any more. Several threads may use it.
class InheritedProperties {
 public:
  /// What `of` gives: a dictionary kept in the table, or one made for this
  /// caller alone.
  class Dictionary {
   public:
    const PropertyDictionary& operator*() const { return made_ ? *made_ : *kept_; }
    const PropertyDictionary* operator->() const { return &**this; }

   private:
    friend class InheritedProperties;
    // `kept`, alive as long as `owner`.
    Dictionary(std::shared_ptr<const void> owner, const PropertyDictionary& kept) : kept_(std::move(owner), &kept) {}
    explicit Dictionary(PropertyDictionary made) : made_(std::move(made)) {}

    std::shared_ptr<const PropertyDictionary> kept_;
    std::optional<PropertyDictionary> made_;
  };

  /// The parents' properties, then the project's own, then its static ones.
  Dictionary of(const std::shared_ptr<const Project>& project, const ProjectLookup& lookup);

 private:
  // A project's dictionary for the parents that were found for it.
  struct Known {
    std::weak_ptr<const Project> project;
    // The parents found, nearest first.
    std::vector<std::shared_ptr<const Project>> found;
    PropertyDictionary dictionary;
    // The one kept for other parents of the same project.
    std::shared_ptr<const Known> other;
  };

  // Whether the entries under a project's address are that project's, and
  // not those of one gone before it.
  static bool isOf(const Known& known, const std::shared_ptr<const Project>& project);
  // Drops the entries of gone projects once the table has doubled since the
  // last sweep, so that sweeping costs a constant per entry. Called locked.
  void sweepIfGrown();

  static constexpr std::size_t kMadeAgainPairs = 8;

  std::mutex mutex_;
  std::unordered_map<const Project*, std::shared_ptr<const Known>> known_;
  std::size_t sizeAfterSweep_ = 0;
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
