// The project side of the descriptor reader: `info`, configurations,
// publications and the assembling of the project.

#include "dirizada/ivy/ivy_xml.h"

#include <utility>

#include "dirizada/core/info.h"
#include "dirizada/core/validation.h"
#include "dirizada/ivy/ivy_xml_support.h"
#include "dirizada/maven/children.h"
#include "platform/text.h"

namespace dirizada::ivy {
namespace {

using core::Configuration;
using core::MinimizedExclusions;

// A missing attribute returns the lookup's own error; a present one must also pass coordinate
// validation, which receives the attribute name along with the value.
util::Either<std::string, std::string> checkedAttribute(const util::Xml::Node& node, const std::string& name) {
  auto value = node.attribute(name);
  if (value.isLeft()) return value;
  return core::Validation::validateCoordinate(value.right(), name);
}

std::vector<Configuration> configurationList(std::string_view text) {
  std::vector<Configuration> configurations;
  for (std::string& name : platform::split(text, ',')) configurations.emplace_back(std::move(name));
  return configurations;
}

// Each piece is optional: a missing element or attribute gives an empty text, an empty list or no
// date, not an error.
core::Info infoOf(const util::Xml::Node& info) {
  std::string description;
  std::string homePage;
  if (const auto element = maven::firstChild(info, "description")) {
    description = std::string(platform::trim(element->textContent()));
    // The home page is an attribute of the description element, so without that element both texts
    // stay empty.
    homePage = attributeOpt(*element, "homepage").value_or("");
  }
  std::vector<core::Info::LicensePair> licenses;
  for (const auto& license : maven::childrenLabelled(info, "license")) {
    // A licence without a name is dropped, while one without a URL is kept.
    if (auto name = attributeOpt(*license, "name"))
      licenses.emplace_back(std::move(*name), attributeOpt(*license, "url"));
  }
  const auto publication = attributeOpt(info, "publication");
  return core::Info::apply(std::move(description), std::move(homePage), licenses, {},
                           publication ? util::Xml::parseDateTime(*publication) : std::nullopt, std::nullopt);
}

// The descriptor's `exclude` entries as exclusion sets by configuration.
IvyXml::ExclusionSets exclusionSets(const std::vector<std::shared_ptr<const util::Xml::Node>>& children) {
  IvyXml::ExclusionSets sets;
  for (const auto& child : children) {
    if (child->label() != "exclude") continue;
    // One element can yield several configurations, and sets for the same configuration from
    // different elements are merged.
    for (auto& [configuration, excluded] : IvyXml::exclude(*child)) sets[configuration].insert(std::move(excluded));
  }
  return sets;
}

// The keys differ only by organisation and name, as type and classifier are fixed here. Two
// overrides of the same module therefore share a key and the later one wins. Elements that yield
// no override are skipped.
core::Overrides overridesOf(const std::vector<std::shared_ptr<const util::Xml::Node>>& children) {
  core::DependencyManagement::Map entries;
  for (const auto& child : children) {
    if (child->label() != "override") continue;
    auto entry = IvyXml::override0(*child);
    if (!entry) continue;
    auto& [organization, name, constraint] = *entry;
    core::DependencyManagement::Key key(std::move(organization), std::move(name), core::Type::jar,
                                        core::Classifier::empty);
    entries.insert_or_assign(std::move(key), core::DependencyManagement::Values(Configuration::empty, constraint,
                                                                                MinimizedExclusions::zero(), false));
  }
  return core::Overrides::apply(entries);
}

// Flattens the declared publications into one entry per configuration and publication. With
// configurations "compile" and "test", artifact A for "compile" and artifact B for "*", the list
// is compile A, compile B, test B. Artifacts naming a configuration that the descriptor doesn't
// declare are not listed.
std::vector<core::Project::PublicationEntry> publicationList(const IvyXml::ConfigurationList& configurations,
                                                             const std::optional<IvyXml::PublicationMap>& declared,
                                                             const std::shared_ptr<const core::Module>& module) {
  // No publications element means one jar named after the module, under "*". An element that is
  // present but empty takes the path below and gives an empty list.
  if (!declared) {
    return {{core::Variant::Configuration{Configuration::all},
             core::Publication::apply(module->name().value(), core::Type::jar, core::Extension::jar,
                                      core::Classifier::empty)}};
  }
  // Static so that the reference returned by the lambda, whose address is taken in the loop, stays
  // valid when a configuration has no publications. The explicit reference return type also avoids
  // copying the found vector.
  static const std::vector<std::shared_ptr<const core::Publication>> kNone;
  const auto declaredFor = [&](const Configuration& configuration) -> const auto& {
    const auto found = declared->find(configuration);
    return found == declared->end() ? kNone : found->second;
  };
  std::vector<core::Project::PublicationEntry> list;
  for (const auto& [configuration, extended] : configurations) {
    for (const auto* publications : {&declaredFor(configuration), &declaredFor(Configuration::all)}) {
      for (const auto& publication : *publications) {
        list.emplace_back(core::Variant::Configuration{configuration}, publication);
      }
    }
  }
  return list;
}

}  // namespace

// Checks organisation, module and revision in that order and reports the first failure. The
// module's attributes are those of the extra namespace, still including the info-prefixed ones,
// which project() separates afterwards.
util::Either<std::string, std::pair<std::shared_ptr<const core::Module>, version::Version>> IvyXml::info(
    const Node& info) {
  const auto organisation = checkedAttribute(info, "organisation");
  if (organisation.isLeft()) return util::Left(organisation.left());
  const auto module = checkedAttribute(info, "module");
  if (module.isLeft()) return util::Left(module.left());
  const auto revision = checkedAttribute(info, "revision");
  if (revision.isLeft()) return util::Left(revision.left());
  core::Module::AttributeMap attributes;
  for (auto& [name, value] : info.attributesFromNamespace(kExtraAttributesNamespace)) {
    attributes[std::move(name)] = std::move(value);
  }
  return util::Right(std::pair(core::Module::apply(core::Organization(organisation.right()),
                                                   core::ModuleName(module.right()), std::move(attributes)),
                               version::Version(revision.right())));
}

// An entry without a name is skipped, and one without "extends" extends nothing. The descriptor's
// order is kept, which publicationList follows.
IvyXml::ConfigurationList IvyXml::configurations(const Node& configurations) {
  ConfigurationList list;
  for (const auto& conf : maven::childrenLabelled(configurations, "conf")) {
    auto name = attributeOpt(*conf, "name");
    if (!name) continue;
    const auto extends = attributeOpt(*conf, "extends");
    list.emplace_back(Configuration(std::move(*name)),
                      extends ? configurationList(*extends) : std::vector<Configuration>{});
  }
  return list;
}

// An artifact without "conf" goes under "*". One with "compile,test" is appended to both lists,
// which then share the same publication object.
IvyXml::PublicationMap IvyXml::publications(const Node& publications) {
  PublicationMap map;
  for (const auto& artifact : maven::childrenLabelled(publications, "artifact")) {
    const auto declared = publication(*artifact);
    const auto conf = attributeOpt(*artifact, "conf");
    for (const Configuration& configuration : conf ? configurationList(*conf) : std::vector{Configuration::all}) {
      map[configuration].push_back(declared);
    }
  }
  return map;
}

// Only the info element is required; dependencies, configurations and publications each have a
// default when absent. The info element is read first because its module is needed for the default
// publication.
util::Either<std::string, core::Project> IvyXml::project(const Node& root) {
  const auto infoElement = maven::firstChild(root, "info");
  if (!infoElement) return util::Left(std::string("Info not found"));
  auto read = info(*infoElement);
  if (read.isLeft()) return util::Left(read.left());
  auto [module, version] = read.right();

  core::Module::AttributeMap moduleAttributes;
  std::vector<core::Project::Property> properties;
  // Info-prefixed attributes become project properties and leave the module, so they are not part
  // of the coordinates the project carries.
  for (const auto& [name, value] : module->attributes()) {
    if (name.starts_with(IvyXml::kInfoAttributePrefix)) {
      properties.emplace_back(name, value);
    } else {
      moduleAttributes.emplace(name, value);
    }
  }
  // Replaced after the loop, since the loop walks the attributes owned by the old module. With no
  // info attributes the module already has the right map and is kept.
  if (!properties.empty()) module = module->withAttributes(std::move(moduleAttributes));

  std::vector<core::Project::Entry> dependencies;
  if (const auto dependenciesElement = maven::firstChild(root, "dependencies")) {
    const auto children = dependenciesElement->children();
    const ExclusionSets sets = exclusionSets(children);
    // Minimized once per configuration up front, as the predicate below may be asked about many
    // modules.
    std::map<Configuration, MinimizedExclusions> minimized;
    for (const auto& [configuration, excluded] : sets)
      minimized.emplace(configuration, MinimizedExclusions::apply(excluded));
    // A module is kept only if neither the exclusions under "*" nor those of its own configuration
    // reject it, and a configuration without exclusions rejects nothing. Excluding a module for
    // "test" alone thus drops it there and keeps it under "compile". The predicate refers to the
    // local map, so it must not be used after this block.
    const auto keeps = [&minimized](const Configuration& configuration, const core::Organization& organization,
                                    const core::ModuleName& name) {
      const auto keptBy = [&](const Configuration& key) {
        const auto found = minimized.find(key);
        return found == minimized.end() || found->second.apply(organization, name);
      };
      return keptBy(Configuration::all) && keptBy(configuration);
    };
    dependencies = IvyXml::dependencies(*dependenciesElement, sets, keeps, overridesOf(children));
  }

  const auto configurationsElement = maven::firstChild(root, "configurations");
  // A descriptor without the element gets the default configuration, extending nothing. An empty
  // element gives no configurations at all, and then declared publications have nothing to be
  // listed under.
  const ConfigurationList configurationPairs = configurationsElement
                                                   ? configurations(*configurationsElement)
                                                   : ConfigurationList{{Configuration::defaultConfiguration, {}}};
  core::Project::ConfigurationMap configurationMap;
  // When a configuration is declared twice, the later "extends" replaces the earlier one in the
  // map.
  for (const auto& [configuration, extended] : configurationPairs)
    configurationMap.insert_or_assign(configuration, extended);

  // Stays unset when the element is missing, which publicationList tells apart from an empty map.
  std::optional<PublicationMap> declared;
  if (const auto publicationsElement = maven::firstChild(root, "publications")) {
    declared = publications(*publicationsElement);
  }

  // Must run before the module is moved into the fields, because the default publication takes its
  // name from it.
  auto publicationEntries = publicationList(configurationPairs, declared, module);
  core::Project::Fields fields;
  fields.module = std::move(module);
  fields.version0 = std::move(version);
  fields.dependencies0 = std::move(dependencies);
  fields.configurations = std::move(configurationMap);
  fields.properties = std::move(properties);
  fields.publications0 = std::move(publicationEntries);
  fields.info = infoOf(*infoElement);
  return util::Right(core::Project(std::move(fields)));
}

}  // namespace dirizada::ivy
