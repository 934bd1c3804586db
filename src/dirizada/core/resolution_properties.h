#pragma once
// Project properties and their substitution: the property list a project
// resolves its "${name}" references against (its declared properties, then
// names derived from its own coordinates), the expansion of that list until
// nothing more changes, and the expansion of references in single texts, in
// declared dependencies, in dependency-management entries and in overrides.
// Pure functions of the resolution state's companion. A name absent from the
// dictionary leaves its reference as written; only the validating factories
// of modules and dependencies can fail.

#include <array>
#include <cstddef>
#include <memory_resource>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "dirizada/core/dependency.h"
#include "dirizada/core/dependency_management.h"
#include "dirizada/core/overrides.h"
#include "dirizada/core/project.h"
#include "dirizada/core/property_dictionary.h"
#include "dirizada/version/version_constraint.h"

namespace dirizada::core {

/// Limits on expanding a property list: outside input must not be able to
/// blow up memory (each pass can double a value) or keep the expansion
/// running; a list beyond them raises a java.lang.IllegalArgumentException.
/// The growth is bounded, not the list: a large list with little to expand
/// passes.
inline constexpr std::size_t kMaxSubstitutionPasses = 256;
inline constexpr std::size_t kMaxPropertiesGrowth = 1 << 20;

/// Each reference whose name the dictionary holds replaced by its value
/// (trimmed of characters up to U+0020 when `trim` is set); inserted values
/// are not scanned again, unknown references and stray "$" stay.
std::string substituteProps(const std::string& text, const PropertyDictionary& properties, bool trim);
/// The list with its values expanded against its own reference-free values,
/// pass after pass until a pass changes nothing; names and order stay.
PropertyList substitute(PropertyList properties);

/// The ten "pom.*", plain and "project.*" coordinate properties, and the six
/// parent ones when the project has a parent.
PropertyList staticProjectProperties(const Project& project);
/// The declared properties followed by the static ones, expanded.
PropertyList projectProperties(const Project& project);
/// `declared` in place of the project's own properties, followed by the
/// static ones, expanded.
PropertyList projectProperties(const Project& project, PropertyList declared);
/// The dictionary of `projectProperties(project, declared)`.
PropertyDictionary projectDictionary(const Project& project, PropertyList declared);
/// The dictionary of the layers' pairs joined in order, as the one above,
/// reading the layers in place. A layer a later one begins with is read
/// once: a completed project's properties begin with its parents', and the
/// later copy of a pair expands alike and wins. The growth bound still
/// counts every copy.
PropertyDictionary projectDictionary(const Project& project, std::span<const PropertyList* const> layers);
/// The dictionary of `projectProperties(project)`, reading the project's
/// properties in place.
PropertyDictionary projectDictionary(const Project& project);

/// An entry whose dependency later steps may still change before it is built.
using DraftEntry = std::pair<Variant, Dependency::Draft>;

/// The declared dependency and its variant with references expanded (the
/// version trimmed); the entry itself when neither holds any. The rebuilt
/// dependency has a publication of empty name and extension and no
/// `overridesMap`.
Project::Entry withProperties(const Project::Entry& entry, const PropertyDictionary& properties);
/// Whether the entry's variant or dependency holds a "$": `withProperties`
/// gives any other entry back as it is, without reading the dictionary.
bool holdsProperties(const Project::Entry& entry);
/// Version texts expanded and trimmed against one dictionary, each distinct
/// text once: the dependencies of a project mostly share a few version
/// references, and parsing a constraint costs more than finding it again.
/// The texts are kept where they stand, so they must outlive it.
class ExpandedVersions {
 public:
  explicit ExpandedVersions(const PropertyDictionary& properties) : properties_(properties) {}
  const PropertyDictionary& properties() const { return properties_; }
  /// The constraint of the text with its references expanded, trimmed.
  version::VersionConstraint of(const std::string& text);

 private:
  const PropertyDictionary& properties_;
  // One project's few distinct texts fit in place.
  std::array<std::byte, 192> room_;
  std::pmr::monotonic_buffer_resource inPlace_{room_.data(), room_.size()};
  std::pmr::vector<std::pair<const std::string*, version::VersionConstraint>> known_{&inPlace_};
};

/// `withProperties` of the entry a draft not yet edited stands for, done in
/// place with the dependency left as a draft, so that it is built once after
/// the steps that follow substitution. The draft then starts from a
/// dependency of its module and publication, whose management key is the
/// entry's.
void withPropertiesDraft(DraftEntry& entry, ExpandedVersions& versions);
/// Whether `withProperties` of the entry raises: the validating factories
/// refuse what its version or module texts expand to.
bool withPropertiesFails(const Project::Entry& entry, const PropertyDictionary& properties);
/// `withProperties` of every entry, in order.
std::vector<Project::Entry> withProperties0(const std::vector<Project::Entry>& entries,
                                            const PropertyDictionary& properties);
/// Every entry expanded; the overrides themselves when nothing holds "$" or
/// nothing changes.
Overrides withProperties(const Overrides& overrides, const PropertyDictionary& properties);
/// Every entry expanded, keys that become equal merged (the one met first
/// winning through `orElse`); none when no entry changed.
std::optional<DependencyManagement::Map> withProperties(const DependencyManagement::Map& entries,
                                                        const PropertyDictionary& properties);
/// The key's texts and the configuration and exclusions expanded, the
/// version text expanded and trimmed.
std::pair<DependencyManagement::Key, DependencyManagement::Values> withProperties(
    const std::pair<DependencyManagement::Key, DependencyManagement::Values>& entry,
    const PropertyDictionary& properties);

}  // namespace dirizada::core
