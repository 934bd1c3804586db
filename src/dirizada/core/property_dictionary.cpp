#include "dirizada/core/property_dictionary.h"

#include <algorithm>
#include <numeric>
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

PropertyDictionary::PropertyDictionary(PropertyList properties, Answering answering)
    : pairs_(std::move(properties)), answering_(answering), byName_(pairs_.size()) {
  // Positions are sorted rather than the pairs, once: inherited lists run
  // to hundreds of pairs, and expansion changes values, never names.
  std::iota(byName_.begin(), byName_.end(), std::size_t{0});
  std::sort(byName_.begin(), byName_.end(), [&](std::size_t a, std::size_t b) {
    const int byName = pairs_[a].first.compare(pairs_[b].first);
    return byName != 0 ? byName < 0 : a < b;
  });
}

PropertyDictionary::PropertyDictionary(PropertyList properties, ProjectCoordinates coordinates)
    : PropertyDictionary(std::move(properties)) {
  coordinates_.emplace(std::move(coordinates));
}

PropertyList PropertyDictionary::takePairs() && {
  byName_.clear();
  coordinates_.reset();
  return std::move(pairs_);
}

PropertyDictionary PropertyDictionary::answeringEveryPair() && {
  answering_ = Answering::kEveryPair;
  return std::move(*this);
}

const std::string* PropertyDictionary::find(std::string_view name) const {
  if (coordinates_) {
    if (const std::string* derived = coordinates_->find(name)) return derived;
  }
  const auto first =
      std::lower_bound(byName_.begin(), byName_.end(), name,
                       [&](std::size_t at, std::string_view wanted) { return pairs_[at].first < wanted; });
  auto end = first;
  while (end != byName_.end() && pairs_[*end].first == name) ++end;
  // The last pair of the name that answers.
  for (auto at = end; at != first;) {
    const std::string& value = pairs_[*--at].second;
    if (answering_ == Answering::kEveryPair || !hasProps(value)) return &value;
  }
  return nullptr;
}

}  // namespace dirizada::core
