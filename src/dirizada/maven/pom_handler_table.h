#pragma once
// The one table that decides everything the event-driven POM reader takes
// from a document: 78 rows at fixed element paths, built once per process
// and shared read-only by every reader on every thread. The row builders
// take the prefix path of the element they describe, so the dependency rows
// serve project dependencies, dependency management and both profile forms.

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "dirizada/core/coordinates.h"
#include "dirizada/core/dependency.h"
#include "dirizada/core/info.h"
#include "dirizada/core/profile.h"
#include "dirizada/maven/custom_list.h"
#include "dirizada/maven/pom_handler.h"

namespace dirizada::maven {

/// Element names, innermost first.
using PomPath = std::vector<std::string>;
using PomHandlerMap = std::unordered_map<CustomList::Ptr, PomHandlerPtr, CustomList::Hash, CustomList::Equal>;

using DeliverDependency =
    std::function<void(PomParserState&, const core::Configuration&, std::shared_ptr<const core::Dependency>)>;
using DeliverProfile = std::function<void(PomParserState&, core::Profile)>;
using DeliverScm = std::function<void(PomParserState&, core::Info::Scm)>;
using DeliverLicense = std::function<void(PomParserState&, core::Info::License)>;

/// The path of the element `name` directly inside `parent`.
PomPath childPath(const PomPath& parent, std::string name);
PomHandlerPtr content(PomPath path, ContentHandler::Action action);
/// The one row for any child of `prefix` that has no row of its own.
PomHandlers propertyHandlers(const PomPath& prefix, PropertyHandler::Action action);
/// The 11 rows of a dependency element at `prefix` and its exclusions.
PomHandlers dependencyHandlers(const PomPath& prefix, DeliverDependency deliver);
/// The 34 rows of a profile element at `prefix`, its activation and its dependencies.
PomHandlers profileHandlers(const PomPath& prefix, DeliverProfile deliver);
/// The 4 rows of an scm element at `prefix`.
PomHandlers scmHandlers(const PomPath& prefix, DeliverScm deliver);
/// The 5 rows of a license element at `prefix`.
PomHandlers licenseHandlers(const PomPath& prefix, DeliverLicense deliver);

/// Every row, in table order.
const PomHandlers& handlers();
/// The rows by path; a later row of an equal path replaces an earlier one.
const PomHandlerMap& handlerMap();
/// The rows whose innermost name is "*", by the path of the element they
/// are children of, so that a reader looks a wildcard up without making its
/// path first; a later row replaces an earlier one here too.
const PomHandlerMap& wildcardHandlerMap();

}  // namespace dirizada::maven
