#pragma once
// Dependency: an edge of the dependency graph — which module, under which
// version constraint, through which configuration or variant, minus which
// exclusions, as which artifact, with which dependency-management overrides.
// Dependencies are validated when built and interned; the copies the engine
// asks for on every pass (version, exclusions or overrides cleared) and the
// management key are computed once per instance.

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dirizada/core/attributes.h"
#include "dirizada/core/bom_dependency.h"
#include "dirizada/core/dependency_management.h"
#include "dirizada/core/minimized_exclusions.h"
#include "dirizada/core/module.h"
#include "dirizada/core/module_version.h"
#include "dirizada/core/overrides.h"
#include "dirizada/core/publication.h"
#include "dirizada/core/variant_selector.h"
#include "dirizada/version/version_constraint.h"
#include "platform/once.h"

namespace dirizada::core {

class Dependency : public std::enable_shared_from_this<Dependency> {
  struct BuildToken {
    explicit BuildToken() = default;
  };

 public:
  /// An older form of BOM import: a module and its version.
  using BomModuleVersion = std::pair<std::shared_ptr<const Module>, version::VersionConstraint>;

  /// The twelve fields; everything after `versionConstraint` has its default.
  struct Fields {
    std::shared_ptr<const Module> module;
    version::VersionConstraint versionConstraint;
    VariantSelector variantSelector = VariantSelector::emptyConfiguration();
    MinimizedExclusions minimizedExclusions = MinimizedExclusions::zero();
    std::shared_ptr<const Publication> publication = Publication::empty();
    bool optional = false;
    bool transitive = true;
    // The fields read of every dependency come first, those mostly empty
    // last: see `extrasEmpty()`.
    Overrides overrides = Overrides::empty();
    bool endorseStrictVersions = false;
    /// Carried along by copies; nothing here interprets it.
    DependencyManagement::Map overridesMap = {};
    /// Carried along by copies; nothing here interprets it.
    std::vector<BomModuleVersion> bomDependencies = {};
    std::vector<BomDependency> boms = {};
  };

  /// What a draft sets; an unset field keeps the value of the dependency
  /// the draft started from.
  struct Changes {
    std::optional<std::shared_ptr<const Module>> module;
    std::optional<version::VersionConstraint> versionConstraint;
    std::optional<VariantSelector> variantSelector;
    std::optional<MinimizedExclusions> minimizedExclusions;
    std::optional<std::shared_ptr<const Publication>> publication;
    std::optional<bool> optional;
    std::optional<Overrides> overrides;
    /// Whether `overridesMap` becomes empty.
    bool overridesMapDropped = false;
  };

  /// A copy several steps change one after another: each step reads the
  /// fields as the earlier ones left them, and the dependency is validated
  /// and interned once at the end instead of once per step. Only the
  /// changes are kept: a draft equal to a live dependency, as many are,
  /// finds it without copying the fields it did not change.
  class Draft {
   public:
    explicit Draft(std::shared_ptr<const Dependency> from) : from_(std::move(from)) {}
    /// The dependency it started from.
    const Dependency& from() const { return *from_; }

    const std::shared_ptr<const Module>& module() const { return changes_.module ? *changes_.module : from_->module(); }
    const version::VersionConstraint& versionConstraint() const {
      return changes_.versionConstraint ? *changes_.versionConstraint : from_->versionConstraint();
    }
    const VariantSelector& variantSelector() const {
      return changes_.variantSelector ? *changes_.variantSelector : from_->variantSelector();
    }
    const MinimizedExclusions& minimizedExclusions() const {
      return changes_.minimizedExclusions ? *changes_.minimizedExclusions : from_->minimizedExclusions();
    }
    const std::shared_ptr<const Publication>& publication() const {
      return changes_.publication ? *changes_.publication : from_->publication();
    }
    bool optional() const { return changes_.optional.value_or(from_->optional()); }
    const DependencyManagement::Map& overridesMap() const;
    const Overrides& overrides() const { return changes_.overrides ? *changes_.overrides : from_->overrides(); }

    /// The changes, to set more of them.
    Changes& edit() { return changes_; }
    /// The dependency it started from when nothing was set.
    std::shared_ptr<const Dependency> build() &&;

   private:
    // The dependency built takes its fields in place.
    friend class Dependency;

    bool changed() const;
    // The fields of the dependency it builds, taken from the changes.
    Fields takeFields();

    std::shared_ptr<const Dependency> from_;
    Changes changes_;
  };

  /// The validated, interned dependency; raises a java.lang.AssertionError
  /// when the version text holds "/" or "\".
  static std::shared_ptr<const Dependency> apply(Fields fields);
  /// The exclusion pairs minimized, the publication made of the attributes'
  /// type and classifier (empty name and extension).
  static std::shared_ptr<const Dependency> apply(std::shared_ptr<const Module> module,
                                                 version::VersionConstraint versionConstraint,
                                                 VariantSelector variantSelector,
                                                 const std::set<MinimizedExclusions::Pair>& exclusions,
                                                 const Attributes& attributes, bool optional, bool transitive);
  /// The exclusion pairs minimized.
  static std::shared_ptr<const Dependency> apply(std::shared_ptr<const Module> module,
                                                 version::VersionConstraint versionConstraint,
                                                 VariantSelector variantSelector,
                                                 const std::set<MinimizedExclusions::Pair>& exclusions,
                                                 std::shared_ptr<const Publication> publication, bool optional,
                                                 bool transitive);

  /// Only `apply` can call this (the token is private); `hash` is that of
  /// the fields, `hashButVersion` that of all but the version.
  Dependency(BuildToken, Fields&& fields, std::size_t hashButVersion, std::size_t hash);
  /// The same with the fields taken from the draft's changes, in place.
  Dependency(BuildToken, Draft& draft, std::size_t hashButVersion, std::size_t hash);

  const std::shared_ptr<const Module>& module() const { return fields_.module; }
  const version::VersionConstraint& versionConstraint() const { return fields_.versionConstraint; }
  /// The module and the version constraint as a key of the caches.
  ModuleVersionRef moduleVersion() const { return {fields_.module, fields_.versionConstraint, moduleVersionHash_}; }
  const VariantSelector& variantSelector() const { return fields_.variantSelector; }
  const MinimizedExclusions& minimizedExclusions() const { return fields_.minimizedExclusions; }
  const std::shared_ptr<const Publication>& publication() const { return fields_.publication; }
  bool optional() const { return fields_.optional; }
  bool transitive() const { return fields_.transitive; }
  const DependencyManagement::Map& overridesMap() const { return fields_.overridesMap; }
  const std::vector<BomModuleVersion>& bomDependencies() const { return fields_.bomDependencies; }
  const std::vector<BomDependency>& boms() const { return fields_.boms; }
  const Overrides& overrides() const { return fields_.overrides; }
  bool endorseStrictVersions() const { return fields_.endorseStrictVersions; }
  /// All twelve fields, for building a copy with several of them changed.
  const Fields& fields() const { return fields_; }

  std::shared_ptr<const Dependency> withModule(std::shared_ptr<const Module> module) const;
  std::shared_ptr<const Dependency> withVersionConstraint(version::VersionConstraint versionConstraint) const;
  std::shared_ptr<const Dependency> withVariantSelector(VariantSelector variantSelector) const;
  std::shared_ptr<const Dependency> withMinimizedExclusions(MinimizedExclusions minimizedExclusions) const;
  std::shared_ptr<const Dependency> withPublication(std::shared_ptr<const Publication> publication) const;
  std::shared_ptr<const Dependency> withOptional(bool optional) const;
  std::shared_ptr<const Dependency> withTransitive(bool transitive) const;
  std::shared_ptr<const Dependency> withOverridesMap(DependencyManagement::Map overridesMap) const;
  std::shared_ptr<const Dependency> withBomDependencies(std::vector<BomModuleVersion> bomDependencies) const;
  std::shared_ptr<const Dependency> withBoms(std::vector<BomDependency> boms) const;
  std::shared_ptr<const Dependency> withOverrides(Overrides overrides) const;
  std::shared_ptr<const Dependency> withEndorseStrictVersions(bool endorseStrictVersions) const;

  /// These seven values, the publication made of the attributes (empty name
  /// and extension) and an empty `overridesMap`; BOMs, overrides and the
  /// endorsing flag are kept from this dependency.
  std::shared_ptr<const Dependency> copy(std::shared_ptr<const Module> module,
                                         version::VersionConstraint versionConstraint, VariantSelector variantSelector,
                                         MinimizedExclusions minimizedExclusions, const Attributes& attributes,
                                         bool optional, bool transitive) const;
  /// The publication with the attributes' type and classifier; its name and
  /// extension stay.
  std::shared_ptr<const Dependency> withAttributes(const Attributes& attributes) const;
  /// The own overrides merged with `overrides`, the own ones winning.
  std::shared_ptr<const Dependency> addOverrides(const Overrides& overrides) const;

  /// This dependency without exclusions (itself when it has none).
  std::shared_ptr<const Dependency> clearExclusions() const;
  /// This dependency with empty overrides (itself when they are empty);
  /// `overridesMap` stays.
  std::shared_ptr<const Dependency> clearOverrides() const;
  /// This dependency with the empty version constraint (itself when its
  /// version text is empty).
  std::shared_ptr<const Dependency> clearVersion() const;
  /// Whether the two differ at most in their version: whether their
  /// clearVersion() is the same, found without making either.
  bool sameButVersion(const Dependency& other) const;

  /// The publication's type and classifier.
  Attributes attributes() const { return fields_.publication->attributes(); }
  /// Organization, name, the publication's type ("jar" when empty) and classifier.
  const DependencyManagement::Key& depManagementKey() const;
  /// Whether a "$" remains in the module, the version text, the publication's
  /// type or classifier, a configuration selector or the exclusions.
  bool hasProperties() const { return hasProperties_; }
  /// Whether `overridesMap`, `bomDependencies` and `boms` are all empty,
  /// found without reading them.
  bool extrasEmpty() const { return extrasEmpty_; }
  /// The module and version as a BOM, read through the selector's
  /// configuration (empty for an attribute selector), not forced.
  BomDependency asBomDependency() const;

  /// "Dependency(org:name, 1.0, Configuration(), Set(), Publication(...),
  /// false, true)", then the overrides when there are any and "true" when
  /// endorsing strict versions.
  std::string toString() const;
  std::size_t hash() const { return hash_; }
  /// The hash of every field but the version: the one clearVersion() has.
  std::size_t hashButVersion() const { return hashButVersion_; }
  bool operator==(const Dependency& other) const;

 private:
  // `apply`, taking the fields from the caller.
  static std::shared_ptr<const Dependency> intern(Fields&& fields);
  // `intern` of checked fields whose hash but the version's is known.
  static std::shared_ptr<const Dependency> intern(Fields&& fields, std::size_t hashButVersion);
  template <class Setter>
  std::shared_ptr<const Dependency> changed(Setter&& set) const;
  std::shared_ptr<const Dependency> self() const { return shared_from_this(); }
  // Sets what is worked out once from the fields.
  void deriveFromFields();

  // Interning hashes every new dependency, so these are computed up front.
  // The reachability graph reads the hash but the version of every
  // dependency at every step: it comes first, on the cache line of the
  // reference counts, which the fix point touches anyway.
  std::size_t hash_;
  std::size_t hashButVersion_;
  bool hasProperties_;
  // Whether `overridesMap`, `bomDependencies` and `boms` are all empty, as
  // they mostly are: interning then reads none of them, and of most
  // dependencies it reads only the lines up to `endorseStrictVersions`.
  bool extrasEmpty_;
  // Management reads the key of every declared dependency it applies to,
  // next to the fields it reads of them: on the line of the hashes, not
  // past the fields.
  mutable platform::OnceFlag depManagementKeyOnce_;
  // The module's own key for a plain jar (the module outlives the fields
  // holding it), else `otherManagementKey_`.
  mutable const DependencyManagement::Key* depManagementKey_ = nullptr;
  // The fix point looks the key of nearly every dependency up in the caches
  // at every step: its hash sits next to the module and the version, and
  // spares reading the state of either.
  std::size_t moduleVersionHash_;

  Fields fields_;
  mutable platform::OnceFlag clearVersionOnce_;
  // A cleared copy equal to this one is this one itself, which is not kept:
  // holding itself would never be released.
  mutable std::shared_ptr<const Dependency> clearVersion_;
  mutable platform::OnceFlag clearExclusionsOnce_;
  mutable std::shared_ptr<const Dependency> clearExclusions_;
  mutable platform::OnceFlag clearOverridesOnce_;
  mutable std::shared_ptr<const Dependency> clearOverrides_;
  mutable std::optional<DependencyManagement::Key> otherManagementKey_;
};

}  // namespace dirizada::core

template <>
struct std::hash<dirizada::core::Dependency> {
  std::size_t operator()(const dirizada::core::Dependency& dependency) const { return dependency.hash(); }
};
