#pragma once
// The one table that decides everything the event-driven POM reader takes
// from a document: 78 rows at fixed element paths, built once per process
// and shared read-only by every reader on every thread. The row builders
// take the prefix path of the element they describe, so the dependency rows
// serve project dependencies, dependency management and both profile forms.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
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

/// handlerMap() as a tree of element names from the outermost, which a
/// reader walks one element at a time: the row of the next element is found
/// among the children of the current one, and no path is made per element.
struct PomPathNode {
  /// The row at exactly this path.
  const PomHandler* handler = nullptr;
  /// The "*" row, for a child that has no row of its own.
  const PomHandler* anyChild = nullptr;
  std::vector<std::pair<std::string, std::unique_ptr<PomPathNode>>> children;

  /// The child element's node; null when no row lies at or below its path.
  const PomPathNode* child(std::string_view name) const;
};
/// The node of the empty path, whose children are the documents' root elements.
const PomPathNode& handlerTree();

}  // namespace dirizada::maven
