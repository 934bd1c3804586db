/*
 * Answers lookups of property names, first from values derived from a project's coordinates, then
 * from declared name and value pairs, where a later pair of a name goes before an earlier one. The
 * dictionary stores addresses of pairs, some in lists the caller keeps and some in a list it owns,
 * so the caller's lists must outlive it. ProjectCoordinates likewise holds only the project's
 * address. Short lists are scanned backwards; longer ones get a hash table that chains the pairs
 * of each name from last to first. Changed values lie beside the pairs and leave the source lists
 * untouched.
 */
#include "dirizada/core/property_dictionary.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <string_view>
#include <utility>

#include "dirizada/core/module.h"
#include "dirizada/core/validation.h"

namespace dirizada::core {

namespace {

const std::string kDefaultPackaging = "jar";

}  // namespace

// True for "a$b${c}": the first "$" is followed by "b" and passed over, the second opens a
// reference that a "}" closes. "${a" is false for want of the "}", while "${}" counts.
bool hasProps(const std::string& text) {
  for (std::size_t i = text.find('$'); i != std::string::npos; i = text.find('$', i + 1)) {
    if (i + 1 < text.size() && text[i + 1] == '{' && text.find('}', i + 2) != std::string::npos) return true;
  }
  return false;
}

bool holdsAnyOf(const std::string& text, const char* characters) {
  // The C search stops at the first NUL: only past one must it be asked again.
  const std::size_t searched = std::strcspn(text.c_str(), characters);
  if (searched == text.size()) return false;
  // For "a\0$" and the character "$", the C search stops at 1 of 3 on the NUL, and the second
  // search finds the "$" at 2.
  return text[searched] != '\0' || text.find_first_of(characters, searched) != std::string::npos;
}

// Lookups walk the first namesInForce() rows. The names that read the parent stand last, so that a
// shorter count leaves them out: value() reads the parent without checking that there is one.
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

ProjectCoordinates::ProjectCoordinates(const Project& project) : project_(&project) {}

// The parent slots may be asked for only when the project has a parent. The result refers into the
// project, or to the constant "jar" when no packaging is declared, so it is valid only as long as
// the project is.
const std::string& ProjectCoordinates::value(Slot slot) const {
  switch (slot) {
    case Slot::kOrganization:
      return project_->module()->organization().value();
    case Slot::kName:
      return project_->module()->name().value();
    case Slot::kVersion:
      return project_->actualVersion0().repr();
    case Slot::kPackaging:
      break;
    case Slot::kParentOrganization:
      return project_->parent0()->first->organization().value();
    case Slot::kParentName:
      return project_->parent0()->first->name().value();
    case Slot::kParentVersion:
      return project_->parent0()->second.repr();
  }
  const std::optional<Type>& packaging = project_->packagingOpt();
  return packaging ? packaging->value() : kDefaultPackaging;
}

const std::string* ProjectCoordinates::find(std::string_view name) const {
  // Every derived name begins with one of these: most names looked up are
  // declared properties, turned away here.
  if (name.empty() || std::string_view("pgav").find(name.front()) == std::string_view::npos) return nullptr;
  for (std::size_t i = 0; i < namesInForce(); ++i) {
    if (kDerivedNames[i].name == name) return &value(kDerivedNames[i].slot);
  }
  return nullptr;
}

bool ProjectCoordinates::hasProps() const {
  // Several names share each value, so each value is scanned once; a
  // module knows whether its texts hold a "$" at all.
  const auto anyHasProps = [this](const Module& module, const Slot(&slots)[2], Slot version) {
    return (module.hasProperties() && std::any_of(std::begin(slots), std::end(slots),
                                                  [this](Slot slot) { return core::hasProps(value(slot)); })) ||
           core::hasProps(value(version));
  };
  const std::optional<Project::Parent>& parent = project_->parent0();
  // The parent test comes before its slots are read, as value() would dereference an absent
  // parent.
  return anyHasProps(*project_->module(), {Slot::kOrganization, Slot::kName}, Slot::kVersion) ||
         core::hasProps(value(Slot::kPackaging)) ||
         (parent && anyHasProps(*parent->first, {Slot::kParentOrganization, Slot::kParentName}, Slot::kParentVersion));
}

bool ProjectCoordinates::holdsAnyOf(const char* characters) const {
  const auto holds = [&](Slot slot) { return core::holdsAnyOf(value(slot), characters); };
  // A module is refused when its texts hold a character a coordinate may
  // not hold, and knows whether they hold a "$": asked for no others, one
  // without a "$" anywhere answers for its texts without reading them.
  static constexpr std::string_view kModuleKnows = "$/\\";
  // The shortcut holds only while the characters after "$" are exactly those a module refuses; a
  // change to that set stops the build here.
  static_assert(kModuleKnows.substr(1) == Validation::kForbidden);
  // Asked for "$/", a module without a "$" is skipped; asked for "$}", its texts are scanned,
  // since nothing is known about "}".
  const bool modulesKnow = std::string_view(characters).find_first_not_of(kModuleKnows) == std::string_view::npos;
  const auto moduleHolds = [&](const Module& module, Slot organization, Slot name) {
    return (!modulesKnow || module.hasProperties()) && (holds(organization) || holds(name));
  };
  const std::optional<Project::Parent>& parent = project_->parent0();
  return moduleHolds(*project_->module(), Slot::kOrganization, Slot::kName) || holds(Slot::kVersion) ||
         holds(Slot::kPackaging) ||
         (parent &&
          (moduleHolds(*parent->first, Slot::kParentOrganization, Slot::kParentName) || holds(Slot::kParentVersion)));
}

// The values are copied, in table order, so the list does not depend on the project's lifetime.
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
    : PropertyDictionary({}, std::move(properties), std::nullopt, answering) {}

PropertyDictionary::PropertyDictionary(PropertyList properties, ProjectCoordinates coordinates, Answering answering)
    : PropertyDictionary({}, std::move(properties), std::move(coordinates), answering) {}

// Pairs are numbered layer by layer, with the owned ones last, so an owned pair goes before a
// layer's pair of the same name. The owned list is moved into place before addresses of its pairs
// are taken.
PropertyDictionary::PropertyDictionary(std::span<const PropertyList* const> layers, PropertyList owned,
                                       std::optional<ProjectCoordinates> coordinates, Answering answering)
    : owned_(std::move(owned)), answering_(answering), coordinates_(std::move(coordinates)) {
  std::size_t count = owned_.size();
  for (const PropertyList* layer : layers) count += layer->size();
  if (count == 0) return;
  pairs_.reserve(count);
  for (const PropertyList* layer : layers) {
    for (const Project::Property& pair : *layer) pairs_.push_back({&pair, 0});
  }
  for (const Project::Property& pair : owned_) pairs_.push_back({&pair, 0});
  // An empty table is what tells find() to scan instead.
  if (count <= kScannedPairs) return;
  // At most half the slots taken keeps the probes short.
  std::size_t slots = 8;
  while (slots < 2 * count) slots *= 2;
  // Zero marks a free slot, so positions are stored plus one.
  lastOf_.assign(slots, 0);
  for (std::size_t at = 0; at < count; ++at) {
    // For the names a, b, a, the slot of a first holds 1; the third pair then takes 1 as its
    // previous and the slot becomes 3. Following it visits position 2, then 0, then ends.
    std::size_t& slot = lastOf_[slotOf(name(at))];
    pairs_[at].previous = slot;
    slot = at + 1;
  }
}

// Gives the slot holding the name, or the free one where it would go. The table must not be empty,
// and its size must be a power of two for the mask to work. Free slots always remain, so the
// probing ends.
std::size_t PropertyDictionary::slotOf(std::string_view name) const {
  const std::size_t mask = lastOf_.size() - 1;
  std::size_t slot = std::hash<std::string_view>()(name) & mask;
  while (lastOf_[slot] != 0 && this->name(lastOf_[slot] - 1) != name) slot = (slot + 1) & mask;
  return slot;
}

const std::string& PropertyDictionary::value(std::size_t at) const {
  if (!changed_.empty() && changed_[at]) return *changed_[at];
  return pairs_[at].pair->second;
}

void PropertyDictionary::setValue(std::size_t at, std::string value) {
  // Room for changes is made only at the first one; until then value() reads the pairs directly.
  if (changed_.empty()) changed_.resize(pairs_.size());
  changed_[at] = std::move(value);
}

PropertyList PropertyDictionary::takePairs() && {
  PropertyList taken;
  // Only pairs of its own: they are taken along.
  if (owned_.size() == pairs_.size()) {
    // The owned list is already in pair order, so positions in it match those of the changes
    // applied below.
    taken = std::move(owned_);
  } else {
    taken.reserve(pairs_.size());
    // Pairs from layers belong to the caller and are copied.
    for (const Entry& entry : pairs_) taken.push_back(*entry.pair);
  }
  for (std::size_t at = 0; at < changed_.size(); ++at) {
    if (changed_[at]) taken[at].second = std::move(*changed_[at]);
  }
  *this = PropertyDictionary();
  return taken;
}

PropertyDictionary PropertyDictionary::answeringEveryPair() && {
  // The table holds every pair whatever the answering, so it needs no rebuilding.
  answering_ = Answering::kEveryPair;
  return std::move(*this);
}

const std::string* PropertyDictionary::find(std::string_view name) const {
  if (coordinates_) {
    // A derived value wins over a declared pair of the same name, and is returned even if it holds
    // a reference itself.
    if (const std::string* derived = coordinates_->find(name)) return derived;
  }
  // The last pair of the name that answers.
  const auto answers = [this](const std::string& value) {
    // With version=1.0 followed by version=${v}, the answer is "${v}" when every pair answers,
    // else "1.0". Changed values are judged in place of the declared ones.
    return answering_ == Answering::kEveryPair || !hasProps(value);
  };
  if (lastOf_.empty()) {
    for (std::size_t at = pairs_.size(); at-- > 0;) {
      if (this->name(at) == name && answers(value(at))) return &value(at);
    }
    return nullptr;
  }
  // An unknown name lands on a free slot, whose zero ends the loop at once.
  for (std::size_t at = lastOf_[slotOf(name)]; at != 0; at = pairs_[at - 1].previous) {
    if (answers(value(at - 1))) return &value(at - 1);
  }
  return nullptr;
}

}  // namespace dirizada::core
