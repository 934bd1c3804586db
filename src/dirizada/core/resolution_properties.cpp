#include "dirizada/core/resolution_properties.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <memory_resource>

#include "dirizada/core/dependency.h"
#include "dirizada/core/module.h"
#include "dirizada/core/publication.h"
#include "dirizada/core/validation.h"
#include "platform/failure.h"
#include "platform/text.h"

namespace dirizada::core {

using version::VersionConstraint;

namespace {

bool containsDollar(const std::string& text) { return text.find('$') != std::string::npos; }

[[noreturn]] void failExpansion(const std::string& why) {
  throw platform::Failure("java.lang.IllegalArgumentException", "Property expansion stopped: " + why);
}

// The passes of `substitute` over the dictionary's pairs, ending with the
// dictionary of what they leave; it answers from the values without
// reference the pass started with. `copies`, when given, says for each pair
// how many pairs it stands for: the growth bound counts every copy that was
// left out.
PropertyDictionary expandedDictionary(PropertyDictionary current, const std::vector<std::size_t>& copies = {}) {
  const auto copiesOf = [&](std::size_t at) { return copies.empty() ? 1 : copies[at]; };
  const auto lengthOf = [&](std::size_t at, const std::string& value) {
    return copiesOf(at) * (current.name(at).size() + value.size());
  };
  // Only values holding a "$" can change, and a value without one never
  // gains one: passes visit those left, the others count as they stand.
  std::vector<std::size_t> withDollar;
  std::size_t inputLength = 0;
  std::size_t unchangingLength = 0;
  for (std::size_t at = 0; at < current.size(); ++at) {
    const std::string& value = current.value(at);
    inputLength += lengthOf(at, value);
    if (containsDollar(value)) {
      withDollar.push_back(at);
    } else {
      unchangingLength += lengthOf(at, value);
    }
  }
  for (std::size_t pass = 0;; ++pass) {
    if (pass == kMaxSubstitutionPasses) {
      failExpansion("more than " + std::to_string(kMaxSubstitutionPasses) + " passes");
    }
    std::vector<std::pair<std::size_t, std::string>> expansions;
    std::vector<std::size_t> stillWithDollar;
    std::size_t length = unchangingLength;
    for (const std::size_t at : withDollar) {
      const std::string& value = current.value(at);
      std::string expanded = substituteProps(value, current, false);
      length += lengthOf(at, expanded);
      if (length > inputLength + kMaxPropertiesGrowth) {
        failExpansion("the properties grow by more than " + std::to_string(kMaxPropertiesGrowth) + " characters");
      }
      if (containsDollar(expanded)) {
        stillWithDollar.push_back(at);
      } else {
        unchangingLength += lengthOf(at, expanded);
      }
      if (expanded != value) expansions.emplace_back(at, std::move(expanded));
    }
    withDollar = std::move(stillWithDollar);
    if (expansions.empty()) return std::move(current).answeringEveryPair();
    for (auto& [at, expanded] : expansions) current.setValue(at, std::move(expanded));
  }
}

bool holdsProperties(const Variant& variant, const Dependency& dependency) {
  if (dependency.hasProperties()) return true;
  const Configuration* configuration = variant.configuration();
  return configuration != nullptr && containsDollar(configuration->value());
}

// Each pair stands for itself alone.
std::vector<std::size_t> everyPairOnce() { return {}; }

bool beginsWith(const PropertyList& list, const PropertyList& prefix) {
  return prefix.size() <= list.size() && std::equal(prefix.begin(), prefix.end(), list.begin());
}

// The declared pairs followed by the static ones.
PropertyList withStatics(const Project& project, PropertyList declared) {
  PropertyList statics = staticProjectProperties(project);
  declared.insert(declared.end(), std::make_move_iterator(statics.begin()), std::make_move_iterator(statics.end()));
  return declared;
}

// The dictionary of the layers' pairs followed by `owned`, expanded, as
// `projectDictionary` makes it. `copiesOf()` gives what `expandedDictionary`
// takes as copies; it is asked only when something is expanded.
template <class CopiesOf>
PropertyDictionary dictionaryOf(const Project& project, std::span<const PropertyList* const> layers, PropertyList owned,
                                const CopiesOf& copiesOf) {
  ProjectCoordinates coordinates(project);
  const auto anyHasProps = [](const PropertyList& pairs) {
    return std::any_of(pairs.begin(), pairs.end(), [](const auto& property) { return hasProps(property.second); });
  };
  // Nothing to expand, as for most projects: the coordinates answer their
  // names themselves, since their pairs would come last.
  const bool coordinatesHaveProps = coordinates.hasProps();
  const bool anyReference =
      coordinatesHaveProps || anyHasProps(owned) ||
      std::any_of(layers.begin(), layers.end(), [&](const PropertyList* layer) { return anyHasProps(*layer); });
  if (!anyReference) {
    return PropertyDictionary(layers, std::move(owned), std::move(coordinates),
                              PropertyDictionary::Answering::kEveryPair);
  }
  constexpr auto kAnswering = PropertyDictionary::Answering::kPairsWithoutReference;
  // Coordinates without a reference never change: they answer as their
  // pairs would, and their length counts alike on both sides of the
  // growth bound.
  std::vector<std::size_t> copies = copiesOf();
  if (!coordinatesHaveProps) {
    return expandedDictionary(PropertyDictionary(layers, std::move(owned), std::move(coordinates), kAnswering), copies);
  }
  owned = withStatics(project, std::move(owned));
  PropertyDictionary all(layers, std::move(owned), std::nullopt, kAnswering);
  if (!copies.empty()) copies.resize(all.size(), 1);
  return expandedDictionary(std::move(all), copies);
}

}  // namespace

std::string substituteProps(const std::string& text, const PropertyDictionary& properties, bool trim) {
  std::size_t i = text.find('$');
  if (i == std::string::npos) return text;
  // A text that is one reference, as most versions are, is its value.
  if (i == 0 && text.size() > 2 && text[1] == '{' && text.find('}', 2) == text.size() - 1) {
    const std::string* found = properties.find(std::string_view(text).substr(2, text.size() - 3));
    if (found == nullptr) return text;
    return trim ? std::string(platform::trim(*found)) : *found;
  }
  // Grown as it goes: most expansions are short versions, which then need
  // no buffer of their own.
  std::string out;
  std::size_t from = 0;
  for (; i != std::string::npos; i = text.find('$', from)) {
    out.append(text, from, i - from);
    const std::size_t close = i + 2 < text.size() && text[i + 1] == '{' ? text.find('}', i + 2) : std::string::npos;
    if (close == std::string::npos) {
      out.push_back('$');
      from = i + 1;
      continue;
    }
    const std::string* found = properties.find(std::string_view(text).substr(i + 2, close - i - 2));
    if (found == nullptr) {
      out.append(text, i, close + 1 - i);
    } else if (trim) {
      out.append(platform::trim(*found));
    } else {
      out.append(*found);
    }
    from = close + 1;
  }
  out.append(text, from);
  return out;
}

PropertyList substitute(PropertyList properties) {
  // Without a reference no pass changes anything: most projects' properties
  // are plain values.
  const bool anyReference =
      std::any_of(properties.begin(), properties.end(), [](const auto& property) { return hasProps(property.second); });
  if (!anyReference) return properties;
  return expandedDictionary(
             PropertyDictionary(std::move(properties), PropertyDictionary::Answering::kPairsWithoutReference))
      .takePairs();
}

PropertyList staticProjectProperties(const Project& project) { return ProjectCoordinates(project).toList(); }

PropertyList projectProperties(const Project& project) { return projectProperties(project, project.properties()); }

PropertyList projectProperties(const Project& project, PropertyList declared) {
  return substitute(withStatics(project, std::move(declared)));
}

PropertyDictionary projectDictionary(const Project& project) {
  const PropertyList* const own[] = {&project.properties()};
  return dictionaryOf(project, own, {}, everyPairOnce);
}

PropertyDictionary projectDictionary(const Project& project, PropertyList declared) {
  return dictionaryOf(project, {}, std::move(declared), everyPairOnce);
}

PropertyDictionary projectDictionary(const Project& project, std::span<const PropertyList* const> layers) {
  // A project has a few parents: what is worked out about its layers fits
  // in place, and is only read while the dictionary is made.
  std::array<std::byte, 512> room;
  std::pmr::monotonic_buffer_resource inPlace(room.data(), room.size());
  // Each layer is read where its pairs come last: in itself, or in the
  // last of the later layers that begin with it, where each of its pairs
  // has an equal one that expands alike and wins.
  std::pmr::vector<std::size_t> readIn(layers.size(), &inPlace);
  bool anyLeftOut = false;
  for (std::size_t layer = layers.size(); layer-- > 0;) {
    std::size_t later = layer + 1;
    while (later < layers.size() && !beginsWith(*layers[later], *layers[layer])) ++later;
    readIn[layer] = later < layers.size() ? readIn[later] : layer;
    anyLeftOut = anyLeftOut || readIn[layer] != layer;
  }
  if (!anyLeftOut) return dictionaryOf(project, layers, {}, everyPairOnce);
  std::pmr::vector<const PropertyList*> read(&inPlace);
  for (std::size_t layer = 0; layer < layers.size(); ++layer) {
    if (readIn[layer] == layer) read.push_back(layers[layer]);
  }
  const auto copiesOf = [&] {
    std::vector<std::size_t> copies;
    for (std::size_t layer = 0; layer < layers.size(); ++layer) {
      if (readIn[layer] != layer) continue;
      const std::size_t first = copies.size();
      copies.resize(first + layers[layer]->size(), 1);
      for (std::size_t leftOut = 0; leftOut < layer; ++leftOut) {
        if (readIn[leftOut] != layer) continue;
        for (std::size_t at = 0; at < layers[leftOut]->size(); ++at) ++copies[first + at];
      }
    }
    return copies;
  };
  return dictionaryOf(project, read, {}, copiesOf);
}

bool holdsProperties(const Project::Entry& entry) { return holdsProperties(entry.first, *entry.second); }

VersionConstraint ExpandedVersions::of(const std::string& text) {
  for (const auto& [known, constraint] : known_) {
    // Equal version texts mostly share one constraint, and so one text.
    if (known == &text || *known == text) return constraint;
  }
  return known_.emplace_back(&text, VersionConstraint::apply(substituteProps(text, properties_, true))).second;
}

void withPropertiesDraft(DraftEntry& entry, ExpandedVersions& versions) {
  const PropertyDictionary& properties = versions.properties();
  auto& [variant, draft] = entry;
  // Held by the entry the draft stands for, whatever becomes of the draft.
  const Dependency* dependency = &draft.from();
  if (!holdsProperties(variant, *dependency)) return;

  const auto sub = [&](const std::string& text) { return substituteProps(text, properties, false); };
  const std::string& versionText = dependency->versionConstraint().asString();
  Dependency::Changes& changes = draft.edit();
  if (containsDollar(versionText)) {
    changes.versionConstraint = versions.of(versionText);
  }
  // What holds no reference is rebuilt only where rebuilding changes it.
  if (dependency->module()->hasProperties()) {
    changes.module =
        Module::apply(Organization(sub(dependency->module()->organization().value())),
                      ModuleName(sub(dependency->module()->name().value())), dependency->module()->attributes());
  }
  if (const auto* selector = dependency->variantSelector().configurationBased();
      selector != nullptr && containsDollar(selector->configuration.value())) {
    changes.variantSelector = VariantSelector::ConfigurationBased{Configuration(sub(selector->configuration.value()))};
  }
  if (dependency->minimizedExclusions().hasProperties()) {
    changes.minimizedExclusions = dependency->minimizedExclusions().map(sub);
  }
  const Publication& publication = *dependency->publication();
  if (publication.attributesHaveProperties() || !publication.name().empty() || publication.ext().nonEmpty()) {
    changes.publication = Publication::apply("", Type(sub(publication.type().value())), Extension::empty,
                                             Classifier(sub(publication.classifier().value())));
  }
  changes.overridesMapDropped = true;
  // The management key is read from the dependency a draft starts from:
  // one whose key the substitution changed starts from its own.
  if (draft.module() != dependency->module() || draft.publication() != dependency->publication()) {
    draft = Dependency::Draft(std::move(draft).build());
  }

  if (const Configuration* configuration = variant.configuration();
      configuration != nullptr && containsDollar(configuration->value())) {
    variant = Variant::Configuration{Configuration(sub(configuration->value()))};
  }
}

Project::Entry withProperties(const Project::Entry& entry, const PropertyDictionary& properties) {
  ExpandedVersions versions(properties);
  DraftEntry draft{entry.first, Dependency::Draft(entry.second)};
  withPropertiesDraft(draft, versions);
  return {std::move(draft.first), std::move(draft.second).build()};
}

bool withPropertiesFails(const Project::Entry& entry, const PropertyDictionary& properties) {
  const auto refused = [&](const std::string& text, bool trim) {
    return !Validation::isValid(substituteProps(text, properties, trim));
  };
  const Dependency& dependency = *entry.second;
  const std::string& versionText = dependency.versionConstraint().asString();
  if (containsDollar(versionText) && refused(versionText, true)) return true;
  const Module& module = *dependency.module();
  return module.hasProperties() &&
         (refused(module.organization().value(), false) || refused(module.name().value(), false));
}

std::vector<Project::Entry> withProperties0(const std::vector<Project::Entry>& entries,
                                            const PropertyDictionary& properties) {
  std::vector<Project::Entry> substituted;
  substituted.reserve(entries.size());
  for (const auto& entry : entries) substituted.push_back(withProperties(entry, properties));
  return substituted;
}

Overrides withProperties(const Overrides& overrides, const PropertyDictionary& properties) {
  if (!overrides.hasProperties()) return overrides;
  return overrides.mapMap(
      [&](const DependencyManagement::Map& entries) { return withProperties(entries, properties); });
}

std::optional<DependencyManagement::Map> withProperties(const DependencyManagement::Map& entries,
                                                        const PropertyDictionary& properties) {
  DependencyManagement::Map substituted;
  bool changed = false;
  for (const auto& entry : entries) {
    auto [key, values] = withProperties(entry, properties);
    changed = changed || !(key == entry.first) || !(values == entry.second);
    if (const auto existing = substituted.find(key); existing != substituted.end()) {
      existing->second = existing->second.orElse(values);
    } else {
      substituted.emplace(std::move(key), std::move(values));
    }
  }
  if (!changed) return std::nullopt;
  return substituted;
}

std::pair<DependencyManagement::Key, DependencyManagement::Values> withProperties(
    const std::pair<DependencyManagement::Key, DependencyManagement::Values>& entry,
    const PropertyDictionary& properties) {
  const auto sub = [&](const std::string& text) { return substituteProps(text, properties, false); };
  const auto subTrimmed = [&](const std::string& text) { return substituteProps(text, properties, true); };
  return {entry.first.map(sub), entry.second.mapButVersion(sub).mapVersion(subTrimmed)};
}

}  // namespace dirizada::core
