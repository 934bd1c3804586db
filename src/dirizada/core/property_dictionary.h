#pragma once
// The names a project's "${name}" references are looked up under: the
// properties in force, and the names derived from the project's own
// coordinates. A dictionary is built for every project a resolution
// completes and for every part of one it selects, so the derived names are
// answered from the coordinates instead of being copied into it.

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dirizada/core/project.h"

namespace dirizada::core {

/// Ordered (name, value) pairs; a name may repeat, the last one wins.
using PropertyList = std::vector<Project::Property>;

/// Whether the text holds a complete "${...}" reference.
bool hasProps(const std::string& text);
/// Whether the text holds one of the characters, none of them NUL.
bool holdsAnyOf(const std::string& text, const char* characters);

/// The ten "pom.*", plain and "project.*" names derived from a project's
/// organization, name, version and packaging, and the six parent ones when it
/// has a parent. They are read from the project in place, so the project must
/// outlive them.
class ProjectCoordinates {
 public:
  explicit ProjectCoordinates(const Project& project);

  /// The value the derived name stands for; null for any other name.
  const std::string* find(std::string_view name) const;
  /// Whether a value holds a "${...}" reference.
  bool hasProps() const;
  /// Whether a value holds one of the characters, none of them NUL.
  bool holdsAnyOf(const char* characters) const;
  /// The derived pairs in their fixed order.
  PropertyList toList() const;

 private:
  enum class Slot { kOrganization, kName, kVersion, kPackaging, kParentOrganization, kParentName, kParentVersion };
  struct DerivedName {
    std::string_view name;
    Slot slot;
  };
  // In the order of their pairs, the parent ones last.
  static const DerivedName kDerivedNames[16];
  static constexpr std::size_t kOwnNames = 10;

  const std::string& value(Slot slot) const;
  std::size_t namesInForce() const { return project_->parent0() ? std::size(kDerivedNames) : kOwnNames; }

  const Project* project_;
};

/// Names and their values as substitution looks them up: of the pairs it is
/// made of, the last one of a name wins. The pairs of lists it is given as
/// layers, and the project of its coordinates, are read where they stand, so
/// those must outlive it unchanged; values it is given later are its own.
class PropertyDictionary {
 public:
  /// Which pairs the dictionary answers from.
  enum class Answering { kEveryPair, kPairsWithoutReference };

  PropertyDictionary() = default;
  PropertyDictionary(std::initializer_list<Project::Property> properties);
  explicit PropertyDictionary(PropertyList properties, Answering answering = Answering::kEveryPair);
  /// `properties` followed by the coordinates' pairs, which hold no
  /// reference: the coordinates answer their names, the pairs the others.
  PropertyDictionary(PropertyList properties, ProjectCoordinates coordinates,
                     Answering answering = Answering::kEveryPair);
  /// The pairs of the layers in order, then `owned`, then the coordinates'
  /// when given.
  PropertyDictionary(std::span<const PropertyList* const> layers, PropertyList owned,
                     std::optional<ProjectCoordinates> coordinates, Answering answering);
  // The positions point into the pairs it owns, whose storage a move keeps.
  PropertyDictionary(PropertyDictionary&&) noexcept = default;
  PropertyDictionary& operator=(PropertyDictionary&&) noexcept = default;

  /// The value of the name, or null.
  const std::string* find(std::string_view name) const;
  /// How many pairs it was made of, those that lost included.
  std::size_t size() const { return pairs_.size(); }
  /// The name and value of the pair at a position, in the order of the pairs.
  const std::string& name(std::size_t at) const { return pairs_[at].pair->first; }
  const std::string& value(std::size_t at) const;
  /// Gives the pair at `at` another value; the answers follow it.
  void setValue(std::size_t at, std::string value);
  /// The pairs with their current values, leaving the dictionary empty.
  PropertyList takePairs() &&;
  /// The same pairs, answering from every one of them.
  PropertyDictionary answeringEveryPair() &&;

 private:
  /// The slot holding the name, or the free one it would take.
  std::size_t slotOf(std::string_view name) const;

  PropertyList owned_;
  // Each pair, in a layer or in `owned_`, in order, with the position of the
  // name's previous pair plus one, or 0 (always 0 in a scanned list).
  struct Entry {
    const Project::Property* pair;
    std::size_t previous;
  };
  std::vector<Entry> pairs_;
  // The values given by `setValue`, by position; empty before the first.
  std::vector<std::optional<std::string>> changed_;
  Answering answering_ = Answering::kEveryPair;
  // The names hashed into open slots, each holding the position of a name's
  // last pair plus one (0 for a free slot); a hash rather than a sort, as
  // inherited lists run to hundreds of pairs and most are looked up once.
  // Lists up to `kScannedPairs`, as most projects' own, are scanned from
  // their end instead and leave it empty.
  std::vector<std::size_t> lastOf_;
  static constexpr std::size_t kScannedPairs = 8;
  std::optional<ProjectCoordinates> coordinates_;
};

}  // namespace dirizada::core
