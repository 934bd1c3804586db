/*
 * Joins the child lookup to the POM dependency reader: matching elements are gathered first, then
 * eitherTraverse turns their separate results into one list or one error.
 */
#include "dirizada/maven/dependency_entries.h"

#include "dirizada/maven/children.h"
#include "dirizada/util/traverse.h"

namespace dirizada::maven {

Pom::Result<std::vector<Pom::DependencyEntry>> dependencyEntries(const util::Xml::Node& node,
                                                                 std::initializer_list<std::string_view> path) {
  return util::eitherTraverse(childrenUnder(node, path, "dependency"),
                              [](const NodePtr& dependency) { return Pom::dependency(*dependency); });
}

}  // namespace dirizada::maven
