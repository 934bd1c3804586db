// The profiles of a POM and their activation conditions, texts as written:
// whether a profile applies is decided later, during resolution.
#include "dirizada/maven/children.h"
#include "dirizada/maven/dependency_entries.h"
#include "dirizada/maven/pom.h"
#include "dirizada/version/version_parse.h"

namespace dirizada::maven {

namespace {

using util::Left;
using util::Right;

// A property without a name is skipped. One with a name and no value stays, its value left as
// nullopt, so the condition can still tell "no value given" from a given one.
std::vector<core::Activation::PropertyCondition> propertyConditions(const util::Xml::Node& activation) {
  std::vector<core::Activation::PropertyCondition> result;
  for (const NodePtr& property : childrenLabelled(activation, "property")) {
    std::optional<std::string> name = childText(*property, "name");
    if (name) result.emplace_back(*name, childText(*property, "value"));
  }
  return result;
}

core::Activation::Os osCondition(const util::Xml::Node& activation) {
  NodePtr os = firstChild(activation, "os");
  // No os element gives a condition with nothing set, the same as an os element that has none of
  // the four children.
  if (!os) return core::Activation::Os(std::nullopt, {}, std::nullopt, std::nullopt);
  std::set<std::string> families;
  // The record takes a set of families, yet one os element supplies at most one here.
  if (std::optional<std::string> family = childText(*os, "family")) families.insert(*family);
  return core::Activation::Os(childText(*os, "arch"), std::move(families), childText(*os, "name"),
                              childText(*os, "version"));
}

std::optional<core::Activation::Jdk> jdkCondition(const util::Xml::Node& activation) {
  std::optional<std::string> text = childText(activation, "jdk");
  if (!text) return std::nullopt;
  // Both interval forms are tried before the plain version, and the first parser that accepts the
  // text decides. Text that all three turn down gives no condition, just as a missing jdk element
  // does.
  if (auto interval = version::VersionParse::versionInterval(*text)) return core::Activation::Jdk(*interval);
  if (auto interval = version::VersionParse::multiVersionInterval(*text)) return core::Activation::Jdk(*interval);
  if (auto single = version::VersionParse::version(*text)) {
    return core::Activation::Jdk(std::vector<version::Version>{*single});
  }
  return std::nullopt;
}

}  // namespace

Pom::ProfileActivation Pom::profileActivation(const Node& activation) {
  return ProfileActivation(
      childFlag(activation, "activeByDefault"),
      core::Activation(propertyConditions(activation), osCondition(activation), jdkCondition(activation)));
}

Pom::Result<core::Profile> Pom::profile(const Node& profile) {
  // Starts from a profile with no default flag and an empty activation; these stay in place when
  // there is no activation element. The id falls back to empty text.
  core::Profile result{textOrEmpty("id", "Profile ID", profile), std::nullopt, core::Activation::empty(), {}, {}, {}};
  if (NodePtr activation = firstChild(profile, "activation")) {
    // The pair is unpacked straight into the profile, so flag and conditions are replaced
    // together.
    std::tie(result.activeByDefault, result.activation) = profileActivation(*activation);
  }
  // A failing entry in either list fails the whole profile. Direct dependencies are read first, so
  // their error is the one reported when both lists are faulty.
  auto dependencies = dependencyEntries(profile, {"dependencies"});
  if (dependencies.isLeft()) return Left(dependencies.left());
  auto managed = dependencyEntries(profile, {"dependencyManagement", "dependencies"});
  if (managed.isLeft()) return Left(managed.left());
  result.dependencies = dependencies.right();
  result.dependencyManagement = managed.right();
  if (NodePtr properties = firstChild(profile, "properties")) {
    for (const NodePtr& property : elementChildren(*properties)) {
      auto [name, value] = Pom::property(*property).right();
      // Assigning by key lets the last of several equal names win: "a" set to 1 and later to 2
      // leaves 2.
      result.properties[name] = value;
    }
  }
  return Right(std::move(result));
}

}  // namespace dirizada::maven
