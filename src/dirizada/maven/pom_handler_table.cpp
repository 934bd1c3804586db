/*
 * Builds the rows that turn element texts into parser state, and the two indexes used to find
 * them. Content rows store a text in a field of the state; a section's start row clears the fields
 * of the record being read, and its end row builds the record and passes it to a deliver callback,
 * which appends it to the right list. The row list is built first, the map from the list, and the
 * tree from the map, each on first use. The tree holds plain pointers to rows that the map keeps
 * alive.
 */
#include "dirizada/maven/pom_handler_table.h"

#include <utility>

#include "dirizada/core/attributes.h"
#include "dirizada/core/module.h"
#include "dirizada/core/validation.h"
#include "dirizada/core/variant_selector.h"
#include "dirizada/version/version_constraint.h"

namespace dirizada::maven {

namespace {

// Each row overwrites its field, so when one runs twice the later text wins. Nothing is validated
// here, and the fields keep the texts apart by path: the project's own groupId and the parent's
// land in different fields.
PomHandlers projectRows() {
  const PomPath project{"project"};
  const PomPath parent = childPath(project, "parent");
  // Paths grow at the front, so this one reads relocation, distributionManagement, project.
  const PomPath relocation = childPath(childPath(project, "distributionManagement"), "relocation");
  using State = PomParserState;
  using Text = std::string;
  return {
      content(childPath(project, "groupId"), [](State& s, Text t) { s.groupId = std::move(t); }),
      content(childPath(project, "artifactId"), [](State& s, Text t) { s.artifactIdOpt = std::move(t); }),
      content(childPath(project, "version"), [](State& s, Text t) { s.version = std::move(t); }),
      content(childPath(parent, "groupId"), [](State& s, Text t) { s.parentGroupIdOpt = std::move(t); }),
      content(childPath(parent, "artifactId"), [](State& s, Text t) { s.parentArtifactIdOpt = std::move(t); }),
      content(childPath(parent, "version"), [](State& s, Text t) { s.parentVersion = std::move(t); }),
      content(childPath(project, "description"), [](State& s, Text t) { s.description = std::move(t); }),
      content(childPath(project, "url"), [](State& s, Text t) { s.url = std::move(t); }),
      content(childPath(project, "packaging"), [](State& s, Text t) { s.packagingOpt = core::Type(std::move(t)); }),
      content(childPath(relocation, "groupId"),
              [](State& s, Text t) { s.relocationGroupIdOpt = core::Organization(std::move(t)); }),
      content(childPath(relocation, "artifactId"),
              [](State& s, Text t) { s.relocationArtifactIdOpt = core::ModuleName(std::move(t)); }),
      content(childPath(relocation, "version"),
              [](State& s, Text t) { s.relocationVersionOpt = version::VersionConstraint::apply(std::move(t)); }),
  };
}

// The first reason the dependency being read cannot become a record: the
// module and dependency records refuse "/" and "\" by raising, so the names
// are checked here and a refusal becomes the read's error message.
std::optional<std::string> dependencyError(const PomParserState& state) {
  // Presence is tested first because the validations below dereference both optionals. The version
  // is not optional: if none was read, it is checked as the empty text that startDependency left.
  if (!state.dependencyGroupIdOpt) return "No organization found for a dependency";
  if (!state.dependencyArtifactIdOpt) return "No artifactId found for a dependency";
  auto organization = core::Validation::validateCoordinate(state.dependencyGroupIdOpt->value(), "dependency groupId");
  if (organization.isLeft()) return organization.left();
  auto name = core::Validation::validateCoordinate(state.dependencyArtifactIdOpt->value(), "dependency artifactId");
  if (name.isLeft()) return name.left();
  auto version = core::Validation::validateCoordinate(state.dependencyVersion, "dependency version");
  if (version.isLeft()) return version.left();
  return std::nullopt;
}

// All dependencies share these fields, so without the reset a dependency lacking a scope or
// version would inherit the previous one's. Clearing the exclusions also matters after a refused
// dependency, whose set was never moved out. The two exclusion name fields are missing here
// because each exclusion's own start sets them.
void startDependency(PomParserState& state) {
  state.dependencyGroupIdOpt.reset();
  state.dependencyArtifactIdOpt.reset();
  state.dependencyVersion.clear();
  state.dependencyOptional = false;
  state.dependencyScope = core::Configuration::empty;
  state.dependencyType = core::Type::empty;
  state.dependencyClassifier = core::Classifier::empty;
  state.dependencyExclusions.clear();
}

void endDependency(PomParserState& state, const DeliverDependency& deliver) {
  if (auto error = dependencyError(state)) {
    // Only the first error of the read is kept, and the refused dependency is not delivered.
    if (!state.elementErrorOpt) state.elementErrorOpt = std::move(error);
    return;
  }
  // The fields are read once: the next dependency's start resets them.
  auto module = core::Module::apply(std::move(*state.dependencyGroupIdOpt), std::move(*state.dependencyArtifactIdOpt));
  auto dependency = core::Dependency::apply(
      std::move(module), version::VersionConstraint::apply(state.dependencyVersion),
      core::VariantSelector::emptyConfiguration(), std::move(state.dependencyExclusions),
      core::Attributes(state.dependencyType, state.dependencyClassifier), state.dependencyOptional,
      /*transitive=*/true);
  // The scope is passed as a reference into the state, which the next startDependency overwrites,
  // so a callback must copy it if it keeps it.
  deliver(state, state.dependencyScope, std::move(dependency));
}

void appendVariantEntry(std::vector<PomParserState::VariantEntry>& list, const core::Configuration& scope,
                        std::shared_ptr<const core::Dependency> dependency) {
  list.emplace_back(core::Variant::Configuration{scope}, std::move(dependency));
}

// The same builders serve several places in the document: only the prefix path and the callback
// differ, so the callback is what decides which list a finished record joins.
PomHandlers buildHandlers() {
  PomHandlers rows = projectRows();
  auto append = [&rows](PomHandlers more) {
    for (auto& row : more) rows.push_back(std::move(row));
  };
  const PomPath project{"project"};
  append(dependencyHandlers(childPath(childPath(project, "dependencies"), "dependency"),
                            [](PomParserState& s, const core::Configuration& scope, auto dependency) {
                              appendVariantEntry(s.dependencies, scope, std::move(dependency));
                            }));
  append(
      dependencyHandlers(childPath(childPath(childPath(project, "dependencyManagement"), "dependencies"), "dependency"),
                         [](PomParserState& s, const core::Configuration& scope, auto dependency) {
                           appendVariantEntry(s.dependencyManagement, scope, std::move(dependency));
                         }));
  // Properties are appended in the order delivered, and a repeated name gives a second entry
  // instead of replacing the first.
  append(propertyHandlers(childPath(project, "properties"), [](PomParserState& s, std::string name, std::string value) {
    s.properties.emplace_back(std::move(name), std::move(value));
  }));
  append(profileHandlers(childPath(childPath(project, "profiles"), "profile"),
                         [](PomParserState& s, core::Profile profile) { s.profiles.push_back(std::move(profile)); }));
  append(scmHandlers(childPath(project, "scm"),
                     [](PomParserState& s, core::Info::Scm scm) { s.scmOpt = std::move(scm); }));
  append(licenseHandlers(
      childPath(childPath(project, "licenses"), "license"),
      [](PomParserState& s, core::Info::License license) { s.licenseInfo.push_back(std::move(license)); }));
  return rows;
}

}  // namespace

// The new name goes in front, since paths run from the innermost element out: adding scope to
// dependency, dependencies, project gives scope, dependency, dependencies, project.
PomPath childPath(const PomPath& parent, std::string name) {
  PomPath path;
  path.reserve(parent.size() + 1);
  path.push_back(std::move(name));
  path.insert(path.end(), parent.begin(), parent.end());
  return path;
}

PomHandlerPtr content(PomPath path, ContentHandler::Action action) {
  return std::make_shared<const ContentHandler>(std::move(path), std::move(action));
}

// The star takes the place of the innermost name, and handlerTree() recognises it there. A list of
// one row is returned so that it can be appended like the other builders' results.
PomHandlers propertyHandlers(const PomPath& prefix, PropertyHandler::Action action) {
  return {std::make_shared<const PropertyHandler>(childPath(prefix, "*"), std::move(action))};
}

PomHandlers dependencyHandlers(const PomPath& prefix, DeliverDependency deliver) {
  using State = PomParserState;
  using Text = std::string;
  // Exclusions sit inside the dependency, so their end rows run before the dependency's own end,
  // which then finds the set complete.
  const PomPath exclusion = childPath(childPath(prefix, "exclusions"), "exclusion");
  return {
      std::make_shared<const SectionHandler>(prefix, startDependency,
                                             [deliver = std::move(deliver)](State& s) { endDependency(s, deliver); }),
      content(childPath(prefix, "groupId"),
              [](State& s, Text t) { s.dependencyGroupIdOpt = core::Organization(std::move(t)); }),
      content(childPath(prefix, "artifactId"),
              [](State& s, Text t) { s.dependencyArtifactIdOpt = core::ModuleName(std::move(t)); }),
      content(childPath(prefix, "version"), [](State& s, Text t) { s.dependencyVersion = std::move(t); }),
      // Compared as a view: GCC 12 wrongly finds the text uninitialized otherwise.
      content(childPath(prefix, "optional"),
              [](State& s, Text t) { s.dependencyOptional = std::string_view(t) == "true"; }),
      content(childPath(prefix, "scope"),
              [](State& s, Text t) { s.dependencyScope = core::Configuration(std::move(t)); }),
      content(childPath(prefix, "type"), [](State& s, Text t) { s.dependencyType = core::Type(std::move(t)); }),
      content(childPath(prefix, "classifier"),
              [](State& s, Text t) { s.dependencyClassifier = core::Classifier(std::move(t)); }),
      std::make_shared<const SectionHandler>(
          exclusion,
          [](State& s) {
            // Both names start as the star, so an exclusion giving only the groupId org.a is
            // recorded as org.a with any artifactId, and an empty one as star and star.
            s.dependencyExclusionGroupId.assign(1, '*');
            s.dependencyExclusionArtifactId.assign(1, '*');
          },
          [](State& s) {
            // The names are copied into a set, so a repeated exclusion adds nothing.
            s.dependencyExclusions.emplace(core::Organization(s.dependencyExclusionGroupId),
                                           core::ModuleName(s.dependencyExclusionArtifactId));
          }),
      content(childPath(exclusion, "groupId"), [](State& s, Text t) { s.dependencyExclusionGroupId = std::move(t); }),
      content(childPath(exclusion, "artifactId"),
              [](State& s, Text t) { s.dependencyExclusionArtifactId = std::move(t); }),
  };
}

const PomHandlers& handlers() {
  // A function-local static is initialised once even when several threads arrive together, and the
  // list is only read afterwards.
  static const PomHandlers kHandlers = buildHandlers();
  return kHandlers;
}

const PomHandlerMap& handlerMap() {
  static const PomHandlerMap kMap = [] {
    PomHandlerMap map;
    // The map shares ownership of the rows with the list. Where two rows have equal paths, the one
    // later in table order is found here and in the tree, though handlers() still lists both.
    for (const auto& row : handlers()) map.insert_or_assign(CustomList::fromNames(row->path()), row);
    return map;
  }();
  return kMap;
}

// A linear search over the children, by exact name: the star row is not considered here, so a
// caller that gets null must look at anyChild itself. The returned node belongs to this tree.
const PomPathNode* PomPathNode::child(std::string_view name) const {
  for (const auto& [childName, node] : children) {
    if (childName == name) return node.get();
  }
  return nullptr;
}

namespace {

// Nodes are held through unique_ptr, so a reference returned here stays valid when a later
// insertion makes the children vector reallocate.
PomPathNode& childOrNew(PomPathNode& node, std::string_view name) {
  for (auto& [childName, child] : node.children) {
    if (childName == name) return *child;
  }
  return *node.children.emplace_back(std::string(name), std::make_unique<PomPathNode>()).second;
}

}  // namespace

const PomPathNode& handlerTree() {
  static const PomPathNode kRoot = [] {
    PomPathNode root;
    // The map has no fixed order, but its keys are distinct, so no row can displace another; only
    // the order of the children may vary.
    for (const auto& [key, row] : handlerMap()) {
      std::vector<std::string_view> names;
      for (const CustomList* list = key.get(); !list->isEmpty(); list = list->tail().get())
        names.push_back(list->head());
      // A "*" row belongs to the node of the element whose children it takes.
      const bool wildcard = !names.empty() && names.front() == "*";
      PomPathNode* node = &root;
      // The names run innermost first, so they are walked backwards to descend from the root
      // element. For star, properties, project the walk visits project and properties, stops
      // before the star, and sets anyChild on the properties node. For groupId, project it goes
      // down to groupId and sets handler there. Nodes passed on the way may have neither.
      for (auto name = names.rbegin(); name != names.rend() - (wildcard ? 1 : 0); ++name)
        node = &childOrNew(*node, *name);
      (wildcard ? node->anyChild : node->handler) = row.get();
    }
    // The map was completed while this tree was being built, so it is destroyed after the tree and
    // the row pointers outlast their nodes.
    return root;
  }();
  return kRoot;
}

}  // namespace dirizada::maven
