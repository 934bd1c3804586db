/*
 * Assembles the project from what the handler rows gathered. moveIntoFields first settles the
 * effective group and version, then runs its checks in a fixed order: own coordinates, parent,
 * relocation, and last the element error. Each error return comes before the first write to the
 * fields and the first move out of the state, so a failed call leaves both as they were. A
 * successful call empties parts of the state, which is why project runs it on a copy.
 */
#include "dirizada/maven/pom_parser_state.h"

#include "dirizada/core/attributes.h"
#include "dirizada/core/module.h"
#include "dirizada/core/validation.h"
#include "dirizada/core/variant_selector.h"
#include "dirizada/version/version.h"

namespace dirizada::maven {

namespace {

using core::Validation;
using ModulePtr = std::shared_ptr<const core::Module>;
using Result = util::Either<std::string, core::Project>;

// The project's own group wins, and an empty text counts as missing on both levels. An empty
// groupId with parent group "org.a" gives "org.a"; nullopt means neither level has one, which the
// caller reports as an error.
std::optional<std::string> effectiveGroupId(const PomParserState& state) {
  if (!state.groupId.empty()) return state.groupId;
  if (state.parentGroupIdOpt && !state.parentGroupIdOpt->empty()) return state.parentGroupIdOpt;
  return std::nullopt;
}

// Same fallback as for the group. The result may thus be the parent's version, and it is then
// validated as the project's own.
std::optional<std::string> effectiveVersion(const PomParserState& state) {
  if (!state.version.empty()) return state.version;
  if (!state.parentVersion.empty()) return state.parentVersion;
  return std::nullopt;
}

// The parent's module, or why there is none; a missing or refused parent
// only ever removes the parent reference.
util::Either<std::string, ModulePtr> parentModule(const PomParserState& state) {
  // Either side is only a finding at this point: moveIntoFields does not return the Left text, it
  // merely tests isRight. An empty group is not caught by the presence test here, so the caller
  // looks at the organization again.
  if (!state.parentGroupIdOpt) return util::Left(std::string("Parent organization missing"));
  auto organization = Validation::validateCoordinate(*state.parentGroupIdOpt, "parent groupId");
  if (organization.isLeft()) return util::Left(organization.left());
  if (!state.parentArtifactIdOpt) return util::Left(std::string("Parent artifactId missing"));
  auto name = Validation::validateCoordinate(*state.parentArtifactIdOpt, "parent artifactId");
  if (name.isLeft()) return util::Left(name.left());
  return util::Right(core::Module::apply(core::Organization(organization.right()), core::ModuleName(name.right())));
}

// The relocation names become a module and the version a dependency, and
// both records refuse "/" and "\"; checking here turns that into the read's
// error message instead of a raised failure.
std::optional<std::string> relocationError(const PomParserState& state) {
  // Parts that are absent need no check, since relocationDependency fills them from the project's
  // own coordinates, which have passed validation by then.
  if (state.relocationGroupIdOpt) {
    auto checked = Validation::validateCoordinate(state.relocationGroupIdOpt->value(), "relocation groupId");
    if (checked.isLeft()) return checked.left();
  }
  if (state.relocationArtifactIdOpt) {
    auto checked = Validation::validateCoordinate(state.relocationArtifactIdOpt->value(), "relocation artifactId");
    if (checked.isLeft()) return checked.left();
  }
  if (state.relocationVersionOpt) {
    auto checked = Validation::validateCoordinate(state.relocationVersionOpt->asString(), "relocation version");
    if (checked.isLeft()) return checked.left();
  }
  return std::nullopt;
}

core::Project::Entry relocationDependency(const PomParserState& state, const ModulePtr& module,
                                          const version::Version& version) {
  // Each missing part falls back to the project itself. For project a:b at 1.0 with a relocation
  // that names just group c, the dependency is c:b with the constraint made from 1.0.
  auto relocatedModule =
      core::Module::apply(state.relocationGroupIdOpt.value_or(module->organization()),
                          state.relocationArtifactIdOpt.value_or(module->name()), module->attributes());
  auto constraint = state.relocationVersionOpt.value_or(version::VersionConstraint::fromVersion(version));
  auto dependency = core::Dependency::apply(std::move(relocatedModule), std::move(constraint),
                                            core::VariantSelector::emptyConfiguration(), {},
                                            core::Attributes(core::Type::empty, core::Classifier::empty),
                                            /*optional=*/false, /*transitive=*/true);
  return {core::Variant::emptyConfiguration(), std::move(dependency)};
}

}  // namespace

Result PomParserState::project() const {
  // The copy takes the moves, so the state stays complete and project can be called again, at the
  // price of copying the lists.
  PomParserState copy = *this;
  core::Project::Fields fields;
  if (std::optional<std::string> error = copy.moveIntoFields(fields)) return util::Left(std::move(*error));
  return util::Right(core::Project(std::move(fields)));
}

std::optional<std::string> PomParserState::moveIntoFields(core::Project::Fields& fields) {
  // These three are worked out up front but judged below, so the order of the tests, not of these
  // lines, decides which message a POM with several faults gets.
  const auto groupIdOpt = effectiveGroupId(*this);
  const auto versionOpt = effectiveVersion(*this);
  const auto parent = parentModule(*this);

  if (!groupIdOpt) return "No organization found";
  auto organization = Validation::validateCoordinate(*groupIdOpt, "groupId");
  if (organization.isLeft()) return organization.left();
  if (!artifactIdOpt) return "No artifactId found";
  auto name = Validation::validateCoordinate(*artifactIdOpt, "artifactId");
  if (name.isLeft()) return name.left();
  if (!versionOpt) return "No version found";
  auto checkedVersion = Validation::validateCoordinate(*versionOpt, "version");
  if (checkedVersion.isLeft()) return checkedVersion.left();
  const version::Version projectVersion(checkedVersion.right());

  // A parent with valid names is held to more: an empty organization or a missing version fails
  // the whole read. A parent that came back as Left passes both tests and is left out later.
  if (parent.isRight() && parent.right()->organization().isEmpty()) return "Parent organization missing";
  if (parent.isRight() && parentVersion.empty()) return "No parent version found";
  if (auto error = relocationError(*this)) return error;
  // Comes after the parent and relocation checks, so a POM with a faulty dependency and no parent
  // version reports the parent version.
  if (elementErrorOpt) return elementErrorOpt;

  std::optional<core::Project::Parent> parentRef;
  // A refused parent version costs just the reference. With own version "1.0" and parent version
  // "1/2" the project is built without a parent; with no own version, "1/2" is also the effective
  // version and has already failed the check above.
  if (parent.isRight() && Validation::validateCoordinate(parentVersion, "parent version").isRight())
    parentRef = core::Project::Parent(parent.right(), version::Version(parentVersion));

  const auto module = core::Module::apply(core::Organization(organization.right()), core::ModuleName(name.right()));

  // One of the three parts is enough to mark the project as relocated.
  const bool relocated = relocationGroupIdOpt || relocationArtifactIdOpt || relocationVersionOpt;
  fields.dependencies0.reserve(dependencies.size() + (relocated ? 1 : 0));
  // The relocation entry goes in front of the declared dependencies, and the reserve above counts
  // it.
  if (relocated) fields.dependencies0.push_back(relocationDependency(*this, module, projectVersion));
  // The variant is copied and the dependency pointer moved, so the state's list keeps its length
  // but holds null pointers afterwards. Nothing may read the dependencies from this state after a
  // successful call.
  for (auto& [variant, dependency] : dependencies) fields.dependencies0.emplace_back(variant, std::move(dependency));
  fields.dependencyManagement0.reserve(dependencyManagement.size());
  for (auto& [variant, dependency] : dependencyManagement)
    fields.dependencyManagement0.emplace_back(variant, std::move(dependency));
  fields.module = module;
  fields.version0 = projectVersion;
  fields.parent0 = std::move(parentRef);
  fields.properties = std::move(properties);
  fields.profiles = std::move(profiles);
  fields.packagingOpt = std::move(packagingOpt);
  fields.relocated = relocated;
  fields.info = core::Info{.description = std::move(description),
                           .homePage = std::move(url),
                           .developers = std::move(developers),
                           .publication = std::move(publication),
                           .scm = std::move(scmOpt),
                           .licenseInfo = std::move(licenseInfo)};
  return std::nullopt;
}

}  // namespace dirizada::maven
