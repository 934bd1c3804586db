#pragma once
// Reads a POM text with the event-driven reader, as the Maven repository does.

#include <string>
#include <string_view>

#include "dirizada/core/xml/sax_parse.h"
#include "dirizada/maven/pom_parser.h"

namespace testing_support {

inline dirizada::maven::PomParser readPom(std::string_view xml) {
  dirizada::maven::PomParser parser;
  dirizada::core::xml::xmlParseSax(xml, parser);
  return parser;
}

/// A project element holding the given children.
inline std::string project(std::string_view children) { return "<project>" + std::string(children) + "</project>"; }

/// A project with valid coordinates and the given further children.
inline std::string coordinates(std::string_view children) {
  return project("<groupId>org.example</groupId><artifactId>lib</artifactId><version>1.0</version>" +
                 std::string(children));
}

}  // namespace testing_support
