#pragma once
// Reading a block of POM dependency elements, shared by projects and profiles.
#include <initializer_list>
#include <string_view>
#include <vector>

#include "dirizada/maven/pom.h"

namespace dirizada::maven {

/// The "dependency" children of the first element at `path` below `node`,
/// read in document order up to the first error; empty when the path is missing.
Pom::Result<std::vector<Pom::DependencyEntry>> dependencyEntries(const util::Xml::Node& node,
                                                                 std::initializer_list<std::string_view> path);

}  // namespace dirizada::maven
