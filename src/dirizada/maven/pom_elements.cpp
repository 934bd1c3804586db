// The element-level readers of the tree reader: coordinates, dependencies,
// versions, properties and packaging, and the copying of optional
// dependencies into their own configuration.
#include <algorithm>

#include "dirizada/core/attributes.h"
#include "dirizada/core/minimized_exclusions.h"
#include "dirizada/core/validation.h"
#include "dirizada/core/variant.h"
#include "dirizada/core/variant_selector.h"
#include "dirizada/maven/children.h"
#include "dirizada/maven/pom.h"
#include "dirizada/util/traverse.h"
#include "platform/text.h"

namespace dirizada::maven {

namespace {

using util::Left;
using util::Right;

// The child text validated with `field`; a given default replaces any failure.
template <class Name>
Pom::Result<Name> coordinate(const util::Xml::Node& node, std::string_view label, std::string_view description,
                             std::string_view field, const std::optional<Name>& fallback) {
  // A missing child and a refused text both end up in failure, so the fallback treats them alike.
  // The text goes into Name as Xml::text gave it; module() does the trimming.
  auto text = util::Xml::text(node, label, description);
  std::optional<std::string> failure;
  if (text.isLeft()) {
    failure = text.left();
  } else if (auto valid = core::Validation::validateCoordinate(text.right(), field); valid.isLeft()) {
    failure = valid.left();
  }
  if (!failure) return Right(Name(text.right()));
  // With a fallback the message is dropped, so a caller that passes one never learns that the
  // document's own value was missing or invalid.
  if (fallback) return Right(*fallback);
  return Left(*failure);
}

std::string trimmedVersionText(const util::Xml::Node& node) {
  auto text = util::Xml::text(node, "version", "Version");
  return text.isRight() ? std::string(platform::trim(text.right())) : std::string();
}

}  // namespace

// The groupId is settled before the artifactId is read, so when both are bad the groupId's message
// is the one returned. Each default acts on its own coordinate: passing only a default name still
// leaves a missing groupId an error.
Pom::Result<std::shared_ptr<const core::Module>> Pom::module(const Node& node,
                                                             std::optional<core::Organization> defaultOrganization,
                                                             std::optional<core::ModuleName> defaultName) {
  auto organization = coordinate(node, "groupId", "Organization", "groupId", defaultOrganization);
  if (organization.isLeft()) return Left(organization.left());
  auto name = coordinate(node, "artifactId", "Name", "artifactId", defaultName);
  if (name.isLeft()) return Left(name.left());
  // Trimming comes last, so validation has already judged the untrimmed text, and a default goes
  // through the same trim as a value that was read.
  return Right(core::Module::apply(organization.right(), name.right())->trim());
}

version::VersionConstraint Pom::readVersionConstraint(const Node& node) {
  return version::VersionConstraint::apply(trimmedVersionText(node));
}

version::Version Pom::readVersion(const Node& node) { return version::Version(trimmedVersionText(node)); }

// Checks run in a fixed order: the dependency's own coordinates, then its exclusions, then its
// version. That order decides which message comes back when several parts are bad.
Pom::Result<Pom::DependencyEntry> Pom::dependency(const Node& dependency) {
  auto module = Pom::module(dependency, std::nullopt, std::nullopt);
  if (module.isLeft()) return Left(module.left());
  version::VersionConstraint constraint = readVersionConstraint(dependency);
  std::optional<std::string> scope = childText(dependency, "scope");
  std::optional<std::string> type = childText(dependency, "type");
  std::optional<std::string> classifier = childText(dependency, "classifier");

  std::vector<NodePtr> exclusionNodes = childrenUnder(dependency, {"exclusions"}, "exclusion");
  // An exclusion without a usable artifactId falls back to allNames, while one without a usable
  // groupId has no default and fails the whole dependency.
  auto exclusions = util::eitherTraverse(exclusionNodes, [](const NodePtr& exclusion) {
    return Pom::module(*exclusion, std::nullopt, core::Exclusions::allNames);
  });
  if (exclusions.isLeft()) return Left(exclusions.left());

  // The text checked is the constraint's own string, and a missing version reaches this check as
  // the empty text.
  if (auto valid = core::Validation::validateCoordinate(constraint.asString(), "version"); valid.isLeft()) {
    return Left(valid.left());
  }
  const bool optional = childFlag(dependency, "optional") == true;

  // The set folds repeated exclusions into one pair.
  std::set<core::MinimizedExclusions::Pair> exclusionPairs;
  for (const auto& excluded : exclusions.right()) exclusionPairs.emplace(excluded->organization(), excluded->name());
  // A missing type, classifier or scope becomes the empty text; no default is filled in here, so
  // code further on can still tell that the document gave none.
  core::Attributes attributes(core::Type(type.value_or("")), core::Classifier(classifier.value_or("")));
  auto built = core::Dependency::apply(module.right(), constraint, core::VariantSelector::emptyConfiguration(),
                                       exclusionPairs, attributes, optional, true);
  return Right(DependencyEntry(core::Configuration(scope.value_or("")), built));
}

Pom::Result<Pom::Property> Pom::property(const Node& node) {
  if (!node.isElement()) return Left("Can't parse property " + node.toString());
  return Right(Property(node.label(), std::string(platform::trim(node.textContent()))));
}

// An absent packaging stays nullopt instead of becoming a default type, which leaves that choice
// to the caller.
std::optional<core::Type> Pom::packagingOpt(const Node& project) {
  std::optional<std::string> packaging = childText(project, "packaging");
  if (!packaging) return std::nullopt;
  return core::Type(*packaging);
}

std::string Pom::textOrEmpty(std::string_view label, std::string_view description, const Node& node) {
  auto text = util::Xml::text(node, label, description);
  return text.isRight() ? text.right() : std::string();
}

core::Project Pom::addOptionalDependenciesInConfig(const core::Project& project,
                                                   const std::set<core::Configuration>& sources,
                                                   const core::Configuration& target) {
  // The work is done on a local set of fields, from which a new project is made.
  core::Project::Fields fields = project.fields();
  addOptionalDependenciesInConfig(fields, sources, target);
  return core::Project(std::move(fields));
}

void Pom::addOptionalDependenciesInConfig(core::Project::Fields& fields, const std::set<core::Configuration>& sources,
                                          const core::Configuration& target) {
  // The copies are gathered in their own list because inserting into dependencies0 while looping
  // over it would invalidate the loop's iterators. The originals stay in place and stay optional,
  // so a second call with the same arguments appends the copies again.
  std::vector<core::Project::Entry> added;
  for (const auto& [variant, dependency] : fields.dependencies0) {
    std::optional<core::Configuration> configuration = variant.asConfiguration();
    // Entries whose variant is not a configuration are passed over, as are those outside the
    // sources. With sources compile and runtime, an optional compile dependency gets a copy under
    // the target, and an optional test one does not.
    if (!configuration || !sources.contains(*configuration) || !dependency->optional()) continue;
    added.emplace_back(core::Variant(core::Variant::Configuration{target}), dependency->withOptional(false));
  }
  fields.dependencies0.insert(fields.dependencies0.end(), std::make_move_iterator(added.begin()),
                              std::make_move_iterator(added.end()));

  // What the target already extends comes first and the sources follow. An empty source still
  // supplied dependencies above, but it is not listed as something to extend.
  std::vector<core::Configuration> extended;
  core::Project::ConfigurationMap configurations = fields.configurations.get();
  if (auto found = configurations.find(target); found != configurations.end()) extended = found->second;
  for (const core::Configuration& source : sources) {
    if (source.nonEmpty()) extended.push_back(source);
  }
  // The first occurrence is kept: a target that extends runtime, given sources compile and
  // runtime, ends up with runtime, compile.
  std::vector<core::Configuration> distinct;
  for (const core::Configuration& configuration : extended) {
    if (std::find(distinct.begin(), distinct.end(), configuration) == distinct.end()) distinct.push_back(configuration);
  }
  // The target gets an entry here even when no dependency was copied, and the changed map is then
  // stored back as a whole.
  configurations[target] = std::move(distinct);
  fields.configurations = std::move(configurations);
}

}  // namespace dirizada::maven
