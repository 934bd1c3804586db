// The project of a POM tree: coordinates settled from the project and its
// parent, the checks of the parent, dependencies, properties, profiles,
// relocation and information, read and tested in a fixed order.
#include "dirizada/core/attributes.h"
#include "dirizada/core/validation.h"
#include "dirizada/core/variant.h"
#include "dirizada/core/variant_selector.h"
#include "dirizada/maven/children.h"
#include "dirizada/maven/dependency_entries.h"
#include "dirizada/maven/pom.h"
#include "dirizada/util/traverse.h"

namespace dirizada::maven {

namespace {

using util::Left;
using util::Right;

// Holds the parent's coordinates as read, before they are judged. An empty version here is not yet
// an error: it is reported only after the project's own organization and version have been
// settled.
struct ParentRead {
  std::shared_ptr<const core::Module> module;
  version::Version version{""};
};

// Wraps each entry's configuration as a Configuration variant. Order is kept and repeated entries
// stay, so the result has exactly as many entries as the input.
std::vector<core::Project::Entry> asVariantEntries(const std::vector<Pom::DependencyEntry>& entries) {
  std::vector<core::Project::Entry> result;
  result.reserve(entries.size());
  for (const auto& [configuration, dependency] : entries) {
    result.emplace_back(core::Variant(core::Variant::Configuration{configuration}), dependency);
  }
  return result;
}

// The relocation texts are checked here because the module and dependency
// constructions refuse a '/' or '\' by raising, not with an error value.
Pom::Result<std::optional<core::Project::Entry>> relocationEntry(const util::Xml::Node& project,
                                                                 const core::Module& module,
                                                                 const version::Version& version) {
  NodePtr management = firstChild(project, "distributionManagement");
  NodePtr relocation = management ? firstChild(*management, "relocation") : nullptr;
  if (!relocation) return Right(std::optional<core::Project::Entry>());
  // A field the relocation leaves out falls back to the project's settled value. For a project
  // org.old:lib:1.0 whose relocation gives only the groupId org.new, the target is
  // org.new:lib:1.0.
  std::string organization = childText(*relocation, "groupId").value_or(module.organization().value());
  std::string name = childText(*relocation, "artifactId").value_or(module.name().value());
  std::string versionText = childText(*relocation, "version").value_or(version.repr());
  // The final texts are tested, fallbacks included, and the first one refused ends the read. This
  // has to happen before the constructions below, which would raise on the same text.
  for (const auto& [text, field] : {std::pair<const std::string&, std::string_view>(organization, "groupId"),
                                    {name, "artifactId"},
                                    {versionText, "version"}}) {
    if (auto valid = core::Validation::validateCoordinate(text, field); valid.isLeft()) return Left(valid.left());
  }
  // The target keeps the attributes of the project's own module, since only the organization and
  // name can be relocated.
  auto target = core::Module::apply(core::Organization(organization), core::ModuleName(name), module.attributes());
  auto dependency =
      core::Dependency::apply(target, version::VersionConstraint::fromVersion(version::Version(versionText)),
                              core::VariantSelector::emptyConfiguration(), {}, core::Attributes::empty, false, true);
  return Right(
      std::optional<core::Project::Entry>(core::Project::Entry(core::Variant::emptyConfiguration(), dependency)));
}

}  // namespace

Pom::Result<core::Project> Pom::project(const Node& project) {
  // An empty organization is handed in so that a project may leave its groupId to the parent. The
  // emptiness test further down relies on this to tell when the parent's organization has to be
  // used.
  auto projectModule = module(project, core::Organization(""), std::nullopt);
  if (projectModule.isLeft()) return Left(projectModule.left());

  std::optional<ParentRead> parent;
  if (NodePtr parentNode = firstChild(project, "parent")) {
    auto parentModule = module(*parentNode, std::nullopt, std::nullopt);
    if (parentModule.isLeft()) return Left(parentModule.left());
    parent = ParentRead{parentModule.right(), readVersion(*parentNode)};
  }

  // Each step returns at its first error, so the order of the steps decides which message a POM
  // with several faults yields. A bad dependency, for instance, is reported ahead of a missing
  // organization or version.
  auto dependencies = dependencyEntries(project, {"dependencies"});
  if (dependencies.isLeft()) return Left(dependencies.left());
  auto managed = dependencyEntries(project, {"dependencyManagement", "dependencies"});
  if (managed.isLeft()) return Left(managed.left());

  core::Organization organization = projectModule.right()->organization();
  if (organization.isEmpty() && parent) organization = parent->module->organization();
  if (organization.isEmpty()) return Left(std::string("No organization found"));

  version::Version version = readVersion(project);
  // The parent's version may itself be empty, which is why the emptiness test is repeated after
  // the copy.
  if (version.repr().empty() && parent) version = parent->version;
  if (version.repr().empty()) return Left(std::string("No version found"));

  // These tests matter for a project that states its own coordinates, as one that inherits has
  // already failed above. With a version missing from both, the message is "No version found";
  // with only the parent's missing, it is "Parent version missing".
  if (parent && parent->version.repr().empty()) return Left(std::string("Parent version missing"));
  if (parent && parent->module->organization().isEmpty()) return Left(std::string("Parent organization missing"));

  std::vector<core::Project::Property> properties;
  if (NodePtr propertiesNode = firstChild(project, "properties")) {
    for (const NodePtr& property : elementChildren(*propertiesNode))
      properties.push_back(Pom::property(*property).right());
  }

  auto profiles = util::eitherTraverse(childrenUnder(project, {"profiles"}, "profile"),
                                       [](const NodePtr& node) { return Pom::profile(*node); });
  if (profiles.isLeft()) return Left(profiles.left());

  // The module is rebuilt because its organization may have come from the parent. It must exist
  // before the relocation is read, which takes its fallbacks from it.
  auto finalModule =
      core::Module::apply(organization, projectModule.right()->name(), projectModule.right()->attributes());
  auto relocation = relocationEntry(project, *finalModule, version);
  if (relocation.isLeft()) return Left(relocation.left());

  core::Project::Fields fields;
  fields.module = finalModule;
  fields.version0 = version;
  // The relocation target goes in ahead of the declared dependencies, which are kept after it. The
  // same optional sets the relocated flag below, so the flag and this entry appear together.
  if (relocation.right()) fields.dependencies0.push_back(*relocation.right());
  for (auto& entry : asVariantEntries(dependencies.right())) fields.dependencies0.push_back(std::move(entry));
  if (parent) fields.parent0 = core::Project::Parent(parent->module, parent->version);
  fields.dependencyManagement0 = asVariantEntries(managed.right());
  fields.properties = std::move(properties);
  fields.profiles = profiles.right();
  fields.packagingOpt = packagingOpt(project);
  fields.relocated = relocation.right().has_value();
  fields.info = projectInfo(project);
  return Right(core::Project(std::move(fields)));
}

}  // namespace dirizada::maven
