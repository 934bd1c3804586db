#include "dirizada/core/property_dictionary.h"

#include <algorithm>
#include <utility>

#include "dirizada/core/module.h"

namespace dirizada::core {

namespace {

const std::string kDefaultPackaging = "jar";

}  // namespace

bool hasProps(const std::string& text) {
  for (std::size_t i = text.find('$'); i != std::string::npos; i = text.find('$', i + 1)) {
    if (i + 1 < text.size() && text[i + 1] == '{' && text.find('}', i + 2) != std::string::npos) return true;
  }
  return false;
}

const ProjectCoordinates::DerivedName ProjectCoordinates::kDerivedNames[16] = {
    {"pom.groupId", Slot::kOrganization},
    {"pom.artifactId", Slot::kName},
    {"pom.version", Slot::kVersion},
    {"groupId", Slot::kOrganization},
    {"artifactId", Slot::kName},
    {"version", Slot::kVersion},
    {"project.groupId", Slot::kOrganization},
    {"project.artifactId", Slot::kName},
    {"project.version", Slot::kVersion},
    {"project.packaging", Slot::kPackaging},
    {"project.parent.groupId", Slot::kParentOrganization},
    {"project.parent.artifactId", Slot::kParentName},
    {"project.parent.version", Slot::kParentVersion},
    {"parent.groupId", Slot::kParentOrganization},
    {"parent.artifactId", Slot::kParentName},
    {"parent.version", Slot::kParentVersion},
};

ProjectCoordinates::ProjectCoordinates(const Project& project)
    : module_(project.module()),
      version_(project.actualVersion0()),
      packaging_(project.packagingOpt() ? project.packagingOpt()->value() : kDefaultPackaging),
      parent_(project.parent0()) {}

const std::string& ProjectCoordinates::value(Slot slot) const {
  switch (slot) {
    case Slot::kOrganization:
      return module_->organization().value();
    case Slot::kName:
      return module_->name().value();
    case Slot::kVersion:
      return version_.repr();
    case Slot::kPackaging:
      return packaging_;
    case Slot::kParentOrganization:
      return parent_->first->organization().value();
    case Slot::kParentName:
      return parent_->first->name().value();
    case Slot::kParentVersion:
      return parent_->second.repr();
  }
  return packaging_;
}

const std::string* ProjectCoordinates::find(std::string_view name) const {
  for (std::size_t i = 0; i < namesInForce(); ++i) {
    if (kDerivedNames[i].name == name) return &value(kDerivedNames[i].slot);
  }
  return nullptr;
}

bool ProjectCoordinates::hasProps() const {
  for (std::size_t i = 0; i < namesInForce(); ++i) {
    if (core::hasProps(value(kDerivedNames[i].slot))) return true;
  }
  return false;
}

PropertyList ProjectCoordinates::toList() const {
  PropertyList properties;
  properties.reserve(namesInForce());
  for (std::size_t i = 0; i < namesInForce(); ++i) {
    properties.emplace_back(std::string(kDerivedNames[i].name), value(kDerivedNames[i].slot));
  }
  return properties;
}

PropertyDictionary::PropertyDictionary(std::initializer_list<Project::Property> properties)
    : PropertyDictionary(PropertyList(properties)) {}

PropertyDictionary::PropertyDictionary(PropertyList properties) : byName_(std::move(properties)) {
  // Sorted stably, so that the last pair of a name ends its run of pairs.
  std::stable_sort(byName_.begin(), byName_.end(),
                   [](const Project::Property& a, const Project::Property& b) { return a.first < b.first; });
  auto kept = byName_.begin();
  for (auto run = byName_.begin(); run != byName_.end();) {
    auto last = run;
    while (last + 1 != byName_.end() && (last + 1)->first == run->first) ++last;
    if (kept != last) *kept = std::move(*last);
    ++kept;
    run = last + 1;
  }
  byName_.erase(kept, byName_.end());
}

PropertyDictionary::PropertyDictionary(PropertyList properties, ProjectCoordinates coordinates)
    : PropertyDictionary(std::move(properties)) {
  coordinates_.emplace(std::move(coordinates));
}

const std::string* PropertyDictionary::find(std::string_view name) const {
  if (coordinates_) {
    if (const std::string* derived = coordinates_->find(name)) return derived;
  }
  const auto found = std::lower_bound(
      byName_.begin(), byName_.end(), name,
      [](const Project::Property& property, std::string_view wanted) { return property.first < wanted; });
  return found != byName_.end() && found->first == name ? &found->second : nullptr;
}

}  // namespace dirizada::core
