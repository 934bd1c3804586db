// The dependency side of the descriptor reader: configuration mappings,
// exclusions, overrides, the `dependency` elements and `artifact` elements.

#include <map>
#include <set>
#include <utility>

#include "dirizada/core/dependency.h"
#include "dirizada/core/validation.h"
#include "dirizada/core/variant_selector.h"
#include "dirizada/ivy/ivy_xml.h"
#include "dirizada/ivy/ivy_xml_support.h"
#include "dirizada/maven/children.h"
#include "platform/text.h"

namespace dirizada::ivy {
namespace {

using core::Configuration;
using core::MinimizedExclusions;
using core::ModuleName;
using core::Organization;

// "module", else "name", else "*": how exclusions and overrides name a module.
ModuleName moduleNameOf(const util::Xml::Node& node) {
  if (auto module = attributeOpt(node, "module")) return ModuleName(std::move(*module));
  return ModuleName(attributeOpt(node, "name").value_or("*"));
}

Organization organizationOf(const util::Xml::Node& node) {
  return Organization(attributeOpt(node, "org").value_or("*"));
}

// The coordinate, none when it is missing or holds "/" or "\".
std::optional<std::string> coordinate(const util::Xml::Node& node, const std::string& name) {
  std::optional<std::string> value = attributeOpt(node, name);
  if (!value || core::Validation::validateCoordinate(*value, name).isLeft()) return std::nullopt;
  return value;
}

void addAll(std::set<MinimizedExclusions::Pair>& into, const IvyXml::ExclusionSets& sets, const Configuration& key) {
  if (const auto found = sets.find(key); found != sets.end()) into.insert(found->second.begin(), found->second.end());
}

bool holdsAny(const IvyXml::ExclusionSets& sets, const Configuration& from) {
  return sets.count(Configuration::all) > 0 || sets.count(from) > 0;
}

// The descriptor's own exclusions as a dependency mapped from one
// configuration gets them: the same for every dependency that excludes
// nothing itself, so each is minimised once and shared, rather than copied
// and minimised again for every dependency and mapping of a descriptor that
// may hold thousands of both. A configuration's value extends the value of
// the excludes for every configuration, and a dependency's own excludes
// extend its configuration's value, so each costs only what it adds.
class DescriptorExclusions {
 public:
  explicit DescriptorExclusions(const IvyXml::ExclusionSets& sets) : sets_(sets) {}

  const MinimizedExclusions& of(const Configuration& from) {
    // Configurations the descriptor names no exclusion for share one value.
    auto own = sets_.find(from);
    const Configuration& key = own != sets_.end() ? from : Configuration::all;
    if (auto found = minimized_.find(key); found != minimized_.end()) return found->second;
    MinimizedExclusions minimized = MinimizedExclusions::zero();
    if (key != Configuration::all) {
      minimized = of(Configuration::all).plus(own->second);
    } else if (own = sets_.find(key); own != sets_.end()) {
      minimized = MinimizedExclusions::apply(own->second);
    }
    return minimized_.emplace(key, std::move(minimized)).first->second;
  }

 private:
  const IvyXml::ExclusionSets& sets_;
  std::map<Configuration, MinimizedExclusions> minimized_;
};

}  // namespace

std::vector<IvyXml::MappingPair> IvyXml::mappings(std::string_view text) {
  std::vector<MappingPair> pairs;
  for (const std::string& piece : platform::split(text, ';')) {
    const std::size_t arrow = piece.find("->");
    const std::string_view pieceView = piece;
    const std::string_view from = arrow == std::string::npos ? pieceView : pieceView.substr(0, arrow);
    const std::string_view to =
        arrow == std::string::npos ? Configuration::defaultRuntime.value() : pieceView.substr(arrow + 2);
    const std::vector<std::string> toNames = platform::split(to, ',');
    for (const std::string& fromName : platform::split(from, ',')) {
      for (const std::string& toName : toNames) {
        pairs.emplace_back(Configuration(std::string(platform::trim(fromName))),
                           Configuration(std::string(platform::trim(toName))));
      }
    }
  }
  return pairs;
}

std::vector<IvyXml::ExclusionEntry> IvyXml::exclude(const Node& exclude) {
  const MinimizedExclusions::Pair excluded{organizationOf(exclude), moduleNameOf(exclude)};
  const std::optional<std::string> conf = attributeOpt(exclude, "conf");
  std::vector<ExclusionEntry> entries;
  if (!conf || conf->empty()) {
    entries.emplace_back(Configuration::all, excluded);
  } else {
    for (std::string& configuration : platform::split(*conf, ',')) {
      entries.emplace_back(Configuration(std::move(configuration)), excluded);
    }
  }
  return entries;
}

std::optional<IvyXml::OverrideEntry> IvyXml::override0(const Node& override) {
  // A version holding "/" or "\" would be refused with an exception where the
  // override reaches a dependency, so it is dropped here as a dependency's is.
  std::optional<std::string> rev = coordinate(override, "rev");
  if (!rev || rev->empty()) return std::nullopt;
  return OverrideEntry{organizationOf(override), moduleNameOf(override),
                       version::VersionConstraint::apply(std::move(*rev))};
}

std::shared_ptr<const core::Publication> IvyXml::publication(const Node& artifact) {
  std::string type = attributeOpt(artifact, "type").value_or("jar");
  std::string ext = attributeOpt(artifact, "ext").value_or(type);
  return core::Publication::apply(attributeOpt(artifact, "name").value_or(""), core::Type(std::move(type)),
                                  core::Extension(std::move(ext)),
                                  core::Classifier(attributeOpt(artifact, "classifier").value_or("")));
}

std::vector<core::Project::Entry> IvyXml::dependencies(const Node& dependencies, const ExclusionSets& descriptorSets,
                                                       const KeepTest& keep, const core::Overrides& overrides) {
  std::vector<core::Project::Entry> entries;
  DescriptorExclusions descriptorExclusions(descriptorSets);
  for (const auto& dependency : maven::childrenLabelled(dependencies, "dependency")) {
    const auto org = coordinate(*dependency, "org");
    const auto name = coordinate(*dependency, "name");
    const auto rev = coordinate(*dependency, "rev");
    const auto conf = attributeOpt(*dependency, "conf");
    if (!org || !name || !rev || !conf) continue;

    std::vector<std::shared_ptr<const core::Publication>> publications;
    for (const auto& artifact : maven::childrenLabelled(*dependency, "artifact")) {
      publications.push_back(publication(*artifact));
    }
    if (publications.empty()) publications.push_back(core::Publication::empty());

    ExclusionSets ownSets;
    for (const auto& exclusion : maven::childrenLabelled(*dependency, "exclude")) {
      for (auto& [configuration, excluded] : exclude(*exclusion)) ownSets[configuration].insert(std::move(excluded));
    }

    core::Module::AttributeMap attributes;
    for (auto& [key, value] : dependency->attributesFromNamespace(kExtraAttributesNamespace)) {
      attributes[std::move(key)] = std::move(value);
    }
    const auto module = core::Module::apply(Organization(*org), ModuleName(*name), std::move(attributes));
    const bool transitive = attributeOpt(*dependency, "transitive") != "false";
    const auto versionConstraint = version::VersionConstraint::apply(*rev);

    for (const auto& [from, to] : mappings(*conf)) {
      if (!keep(from, module->organization(), module->name())) continue;
      MinimizedExclusions minimized = descriptorExclusions.of(from);
      if (holdsAny(ownSets, from)) {
        std::set<MinimizedExclusions::Pair> excluded;
        addAll(excluded, ownSets, Configuration::all);
        addAll(excluded, ownSets, from);
        minimized = minimized.plus(excluded);
      }
      for (const auto& publication : publications) {
        entries.emplace_back(core::Variant::Configuration{from},
                             core::Dependency::apply({.module = module,
                                                      .versionConstraint = versionConstraint,
                                                      .variantSelector = core::VariantSelector::ConfigurationBased{to},
                                                      .minimizedExclusions = minimized,
                                                      .publication = publication,
                                                      .transitive = transitive,
                                                      .overrides = overrides}));
      }
    }
  }
  return entries;
}

}  // namespace dirizada::ivy
