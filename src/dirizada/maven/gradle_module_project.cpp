// A Gradle module as the resolver's project: each variant is a named variant
// of the project with its attributes and files; its dependencies and
// constraints become the project's dependencies and dependency management;
// a variant held by another module ("available-at") becomes a dependency on
// that module, and a module all of whose variants live elsewhere is relocated.

#include <algorithm>
#include <array>

#include "dirizada/core/variant_matcher.h"
#include "dirizada/maven/gradle_module.h"
#include "platform/failure.h"

namespace dirizada::maven {
namespace {

using core::Project;
using version::VersionConstraint;
using Members = GradleModule::VersionMembers;

// A linear scan that gives the first entry of that name, so file order decides between duplicates.
// The result points into the vector, so a later drop on the same list may leave it dangling.
const Members::value_type* member(const Members& members, std::string_view name) {
  auto found = std::find_if(members.begin(), members.end(), [&](const auto& entry) { return entry.first == name; });
  return found == members.end() ? nullptr : &*found;
}

// Removes each entry of that name, duplicates included; an absent name leaves the list as it was.
void drop(Members& members, std::string_view name) {
  std::erase_if(members, [&](const auto& entry) { return entry.first == name; });
}

// "Map(requires -> 1.0, reject -> 2.0)", in file order.
std::string printed(const Members& members) {
  std::string text = "Map(";
  for (std::size_t i = 0; i < members.size(); ++i) {
    // The separator goes before each entry but the first, so an empty list prints as "Map()".
    text += (i ? ", " : "") + members[i].first + " -> " + members[i].second;
  }
  return text + ")";
}

// Being noreturn, it lets versionConstraint dereference its optionals after the failing branches
// without testing them again.
[[noreturn]] void fail(std::string message) {
  throw platform::Failure(platform::kRuntimeException, std::move(message));
}

// "strictly" wins over "requires" and "reject"; "prefers" over "reject"; a
// preferred version is merged into the one remaining requirement.
VersionConstraint versionConstraint(Members members, const GradleModule::ModuleDependency& dependency,
                                    const GradleModule::Component& component) {
  // The drops work on a by-value copy, so the module keeps what it read. From strictly 1.0,
  // requires 1.0 and reject 2.0, the first two lines leave strictly 1.0 alone. A reject beside
  // requires, with neither strictly nor prefers, is kept and ends in the shape failure below.
  if (member(members, "strictly") && member(members, "requires")) drop(members, "requires");
  if (member(members, "strictly") && member(members, "reject")) drop(members, "reject");
  if (member(members, "prefers") && member(members, "reject")) drop(members, "reject");
  std::optional<VersionConstraint> preferred;
  if (const auto* prefers = member(members, "prefers")) {
    VersionConstraint constraint = VersionConstraint::apply(prefers->second);
    // A prefers text that yields no preferred version stays in the list, so it fails the shape
    // check below instead of being silently ignored.
    if (constraint.preferred()) preferred = std::move(constraint);
  }
  if (preferred && members.size() == 1) return *preferred;
  // The value now lives in preferred. Taking the entry out lets requires or strictly be the single
  // member that the next check accepts.
  if (preferred) drop(members, "prefers");
  std::optional<VersionConstraint> base;
  if (members.empty()) {
    base = VersionConstraint::empty();
  } else if (members.size() == 1 && (members[0].first == "requires" || members[0].first == "strictly")) {
    base = VersionConstraint::apply(members[0].second);
  } else {
    fail("Unrecognized dependency version shape for " + dependency.group + ":" + dependency.module + " in " +
         component.group + ":" + component.module + ":" + component.version + ": " + printed(members));
  }
  if (!preferred) return *base;
  const std::array<VersionConstraint, 2> both{*base, *preferred};
  // Reached when prefers stood beside another entry, as in requires 1.0 with prefers 1.2. An empty
  // result means the two cannot be combined, and that is reported rather than settled by dropping
  // one side.
  std::optional<VersionConstraint> merged = VersionConstraint::merge(both);
  if (!merged) fail("Invalid version specification: " + printed(members));
  return *merged;
}

std::shared_ptr<const core::Module> moduleOf(const std::string& group, const std::string& name) {
  return core::Module::apply(core::Organization(group), core::ModuleName(name));
}

std::shared_ptr<const core::Dependency> dependencyOn(std::shared_ptr<const core::Module> module,
                                                     VersionConstraint constraint,
                                                     core::VariantSelector::AttributesBased selector) {
  core::Dependency::Fields fields{std::move(module), std::move(constraint)};
  fields.variantSelector = std::move(selector);
  return core::Dependency::apply(std::move(fields));
}

// The dependencies, or with `constraints` the dependency constraints, of a variant.
std::vector<Project::Entry> variantDependencies(const GradleModule::Variant& variant, bool constraints,
                                                const GradleModule::Component& component) {
  const core::Variant key = core::Variant::Attributes{variant.name};
  std::vector<Project::Entry> entries;
  for (const GradleModule::ModuleDependency& dependency :
       constraints ? variant.dependencyConstraints : variant.dependencies) {
    core::VariantSelector::AttributesBased::Matchers matchers;
    for (const auto& [name, value] : dependency.attributes) {
      matchers.insert(core::VariantMatcher::fromString(name, value.value));
    }
    auto built = dependencyOn(moduleOf(dependency.group, dependency.module),
                              versionConstraint(dependency.version, dependency, component),
                              core::VariantSelector::AttributesBased(std::move(matchers)));
    // An absent flag counts as false, and the dependency then keeps the setting it was built with.
    if (dependency.endorseStrictVersions.value_or(false)) built = built->withEndorseStrictVersions(true);
    entries.emplace_back(key, std::move(built));
  }
  return entries;
}

// Decides whether a variant stands for the component itself. One matching capability among several
// is enough, and a variant that lists none passes. For component g:lib:1.0, a capability g:lib
// without a version matches, while g:lib-extra does not.
bool providesComponent(const GradleModule::Variant& variant, const GradleModule::Component& component) {
  if (variant.capabilities.empty()) return true;
  return std::any_of(variant.capabilities.begin(), variant.capabilities.end(), [&](const auto& capability) {
    return capability.group == component.group && capability.name == component.module &&
           (capability.version.empty() || capability.version == component.version);
  });
}

}  // namespace

Project GradleModule::project(const std::optional<Component>& override) const {
  // The choice governs the coordinates, the capability matching and the failure texts below, so an
  // override can also change which variants are declared.
  const Component& component = override ? *override : this->component;
  Project::Fields fields;
  fields.module = moduleOf(component.group, component.module);
  fields.version0 = version::Version(component.version);
  fields.configurations = defaultConfigurations();
  // all_of holds for an empty range, so without the first test a module with no variants would
  // count as relocated.
  fields.relocated = !variants.empty() && std::all_of(variants.begin(), variants.end(), [](const Variant& variant) {
    return variant.availableAt.has_value();
  });
  // These entries precede the variants' own dependencies, which the next loop appends. A variant
  // "api" held by g:lib-jvm:1.0 adds a dependency on g:lib-jvm at 1.0, keyed "api", with the empty
  // selector.
  for (const Variant& variant : variants) {
    if (!variant.availableAt) continue;
    fields.dependencies0.emplace_back(
        core::Variant::Attributes{variant.name},
        dependencyOn(moduleOf(variant.availableAt->group, variant.availableAt->module),
                     VersionConstraint::fromVersion(version::Version(variant.availableAt->version)),
                     core::VariantSelector::AttributesBased::empty0()));
  }
  for (const Variant& variant : variants) {
    std::vector<Project::Entry> entries = variantDependencies(variant, false, component);
    fields.dependencies0.insert(fields.dependencies0.end(), entries.begin(), entries.end());
  }
  for (const Variant& variant : variants) {
    std::vector<Project::Entry> entries = variantDependencies(variant, true, component);
    fields.dependencyManagement0.insert(fields.dependencyManagement0.end(), entries.begin(), entries.end());
  }
  Project::VariantMap declared;
  Project::VariantPublicationMap publications;
  for (const Variant& variant : variants) {
    const core::Variant::Attributes key{variant.name};
    // A variant that fails this test is not declared, yet its dependencies, constraints and files
    // are still recorded under its name.
    if (providesComponent(variant, component)) {
      core::VariantAttributeMap attributes = variant.attributesMap();
      // Set after the module's own attributes are copied, so the marker replaces an attribute of
      // the same name.
      if (variant.availableAt) attributes.insert_or_assign("$relocated", "true");
      declared.insert_or_assign(key, std::move(attributes));
    }
    std::vector<core::VariantPublication> files;
    for (const ModuleFile& file : variant.files) files.push_back({file.name, file.url});
    // A variant without files gets an empty list. When a name occurs twice, the later files
    // replace the earlier ones, whereas the dependencies of both were appended above.
    publications.insert_or_assign(key, std::move(files));
  }
  fields.variants = std::move(declared);
  fields.variantPublications = std::move(publications);
  return Project(std::move(fields));
}

}  // namespace dirizada::maven
