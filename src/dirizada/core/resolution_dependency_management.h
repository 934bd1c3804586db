#pragma once
// Dependency management applied to the dependencies one project declares:
// properties substituted, versions and exclusions from the combined
// management (what the project was reached through first, then its own),
// scopes and the optional flag from its own management only, and the
// overrides the project passes down to its dependencies. Also the exclusions
// of the dependency a project was reached through, and the merge of a
// project's and its profiles' dependency lists.

#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "dirizada/core/dependency.h"
#include "dirizada/core/minimized_exclusions.h"
#include "dirizada/core/overrides.h"
#include "dirizada/core/project.h"
#include "dirizada/core/resolution_properties.h"

namespace dirizada::core {

/// Whether the part of the project that is selected uses a configuration.
using ConfigurationUsed = std::function<bool(const Configuration&)>;

/// One entry per declared entry, in order. `inheritedOverrides` are those of
/// the dependency the project was reached through (absent when dependency
/// overrides are off); `forceDepMgmtVersions` lets a managed version replace
/// a stated one also when the inherited overrides do not name its key.
std::vector<DraftEntry> depsWithDependencyManagement0(const std::vector<Project::Entry>& entries,
                                                      const PropertyDictionary& properties,
                                                      const std::optional<Overrides>& inheritedOverrides,
                                                      const Overrides& ownManagement, bool forceDepMgmtVersions,
                                                      const ConfigurationUsed& configurationUsed);
/// The entries whose module `exclusions` do not exclude, each excluding
/// those too.
std::vector<DraftEntry> withExclusions0(std::vector<DraftEntry> entries,
                                        const std::set<MinimizedExclusions::Pair>& exclusions);
/// The lists merged so that a later list wins per management key: its
/// entries come first, earlier lists keep only the keys no later list has.
std::vector<Project::Entry> addDependencies(const std::vector<std::vector<Project::Entry>>& lists);

}  // namespace dirizada::core
