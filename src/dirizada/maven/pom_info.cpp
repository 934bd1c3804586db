// The descriptive information of a POM: description, home page, licences,
// developers and SCM entry. Incomplete entries are dropped, never reported.
#include "dirizada/maven/children.h"
#include "dirizada/maven/pom.h"

namespace dirizada::maven {

namespace {

// A missing child yields an empty string, so projectInfo hands over description and home page as
// plain text that may be empty, not as optionals.
std::string contentOf(const util::Xml::Node& node, std::string_view label) {
  NodePtr child = firstChild(node, label);
  return child ? child->textContent() : std::string();
}

std::vector<core::Info::LicensePair> licenses(const util::Xml::Node& project) {
  std::vector<core::Info::LicensePair> result;
  for (const NodePtr& license : childrenUnder(project, {"licenses"}, "license")) {
    std::optional<std::string> name = childText(*license, "name");
    // The name alone decides whether a licence is kept. The url is passed on as an optional, so a
    // licence with a name and no url still gets an entry.
    if (!name) continue;
    result.emplace_back(*name, childText(*license, "url"));
  }
  return result;
}

std::vector<core::Info::Developer> developers(const util::Xml::Node& project) {
  std::vector<core::Info::Developer> result;
  for (const NodePtr& developer : childrenUnder(project, {"developers"}, "developer")) {
    std::optional<std::string> id = childText(*developer, "id");
    // All three texts are required, because the record is built from plain strings. A developer
    // with an id and a name but no url is therefore dropped whole.
    if (!id) continue;
    std::optional<std::string> name = childText(*developer, "name");
    if (!name) continue;
    std::optional<std::string> url = childText(*developer, "url");
    if (!url) continue;
    result.push_back(core::Info::Developer{*id, *name, *url});
  }
  return result;
}

std::optional<core::Info::Scm> scm(const util::Xml::Node& project) {
  NodePtr scm = firstChild(project, "scm");
  if (!scm) return std::nullopt;
  core::Info::Scm entry{childText(*scm, "url"), childText(*scm, "connection"), childText(*scm, "developerConnection")};
  // One of the three texts is enough to keep the entry. An scm element holding none of them gives
  // the same result as no scm element.
  if (!entry.url && !entry.connection && !entry.developerConnection) return std::nullopt;
  return entry;
}

}  // namespace

core::Info Pom::projectInfo(const Node& project) {
  return core::Info::apply(contentOf(project, "description"), contentOf(project, "url"), licenses(project),
                           developers(project), std::nullopt, scm(project));
}

}  // namespace dirizada::maven
