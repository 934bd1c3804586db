#pragma once
// One version of one module as a repository describes it: what it depends on
// and under which configuration or variant, the configurations it declares,
// its parent, dependency management, properties and profiles, snapshot data,
// packaging, relocation, publications, descriptive information, overrides,
// and, for Gradle module metadata, its variants with their attributes and
// files. A project is never validated: every combination of fields is
// accepted. The derived values (the configurations equivalent to variants,
// the hash, the parent's key) are computed once per instance, and a copy
// made by a setter computes its own; the configuration closure is computed
// once per shared configuration map.

#include <cstddef>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dirizada/core/coordinates.h"
#include "dirizada/core/dependency.h"
#include "dirizada/core/info.h"
#include "dirizada/core/module.h"
#include "dirizada/core/module_version.h"
#include "dirizada/core/overrides.h"
#include "dirizada/core/profile.h"
#include "dirizada/core/publication.h"
#include "dirizada/core/snapshot_versioning.h"
#include "dirizada/core/variant.h"
#include "dirizada/core/variant_error.h"
#include "dirizada/core/variant_selector.h"
#include "dirizada/core/versions.h"
#include "dirizada/util/either.h"
#include "dirizada/util/shared_value.h"
#include "dirizada/version/version.h"
#include "platform/once.h"

namespace dirizada::core {

class Project {
 public:
  /// A declared dependency with the variant it is declared under; an empty
  /// variant means the declaration named no configuration.
  using Entry = std::pair<Variant, std::shared_ptr<const Dependency>>;
  using PublicationEntry = std::pair<Variant, std::shared_ptr<const Publication>>;
  /// Each declared configuration with those it directly extends.
  using ConfigurationMap = std::map<Configuration, std::vector<Configuration>>;
  using Parent = std::pair<std::shared_ptr<const Module>, version::Version>;
  using Property = std::pair<std::string, std::string>;
  using VariantMap = std::map<Variant::Attributes, VariantAttributeMap>;
  using VariantPublicationMap = std::map<Variant::Attributes, std::vector<VariantPublication>>;
  using VariantChoice = util::Either<VariantError, Variant::Attributes>;

  /// The declared configurations, one map shared by every project that
  /// declares an equal one: most declare one of a few standard maps, a
  /// project is copied at each step from its file to its completion, and
  /// a resolution asks for the closure of every project it follows.
  class Configurations {
   public:
    /// The empty map.
    Configurations();
    Configurations(ConfigurationMap map);  // NOLINT: stands for the map it holds
    Configurations(std::initializer_list<ConfigurationMap::value_type> entries);
    // Moving copies, so that a moved-from project still holds a map.
    Configurations(const Configurations&) = default;
    Configurations& operator=(const Configurations&) = default;

    const ConfigurationMap& get() const { return shared_->map; }
    /// Each configuration with itself and all it extends, transitively;
    /// computed once per shared map.
    const std::map<Configuration, std::set<Configuration>>& closures() const;
    bool operator==(const Configurations& other) const {
      return shared_ == other.shared_ || shared_->map == other.shared_->map;
    }

   private:
    struct Shared {
      ConfigurationMap map;
      mutable platform::OnceFlag closuresOnce;
      mutable std::map<Configuration, std::set<Configuration>> closures;
    };
    static std::shared_ptr<const Shared> shared(ConfigurationMap map);

    std::shared_ptr<const Shared> shared_;
  };

  /// The eighteen fields, in their order of construction, equality and display.
  /// The large ones a resolution hardly reads are shared, so that the copy a
  /// completion makes of every project leaves them where they are.
  struct Fields {
    std::shared_ptr<const Module> module;
    /// As the metadata declares it; may still hold property references.
    version::Version version0{""};
    std::vector<Entry> dependencies0;
    Configurations configurations;
    std::optional<Parent> parent0;
    std::vector<Entry> dependencyManagement0;
    /// In declaration order; a name may repeat.
    std::vector<Property> properties;
    std::vector<Profile> profiles;
    util::SharedValue<std::optional<Versions>> versions;
    util::SharedValue<std::optional<SnapshotVersioning>> snapshotVersioning;
    std::optional<Type> packagingOpt;
    bool relocated = false;
    /// The version the repository actually fetched, when it set one.
    std::optional<version::Version> actualVersionOpt0;
    std::vector<PublicationEntry> publications0;
    util::SharedValue<Info> info;
    Overrides overrides = Overrides::empty();
    util::SharedValue<VariantMap> variants;
    util::SharedValue<VariantPublicationMap> variantPublications;
  };

  explicit Project(Fields fields);
  /// The project of the fields, taking along the parent key `other` made
  /// when both name the same parent.
  Project(Fields&& fields, const Project& other);
  Project(const Project& other);
  Project& operator=(const Project& other);
  /// Takes the derived values along; the moved-from project starts afresh.
  Project(Project&& other) noexcept;
  Project& operator=(Project&& other) noexcept;

  const Fields& fields() const { return fields_; }
  const std::shared_ptr<const Module>& module() const { return fields_.module; }
  const version::Version& version0() const { return fields_.version0; }
  const std::vector<Entry>& dependencies0() const { return fields_.dependencies0; }
  const ConfigurationMap& configurations() const { return fields_.configurations.get(); }
  const std::optional<Parent>& parent0() const { return fields_.parent0; }
  const std::vector<Entry>& dependencyManagement0() const { return fields_.dependencyManagement0; }
  const std::vector<Property>& properties() const { return fields_.properties; }
  const std::vector<Profile>& profiles() const { return fields_.profiles; }
  const std::optional<Versions>& versions() const { return fields_.versions.get(); }
  const std::optional<SnapshotVersioning>& snapshotVersioning() const { return fields_.snapshotVersioning.get(); }
  const std::optional<Type>& packagingOpt() const { return fields_.packagingOpt; }
  bool relocated() const { return fields_.relocated; }
  const std::optional<version::Version>& actualVersionOpt0() const { return fields_.actualVersionOpt0; }
  const std::vector<PublicationEntry>& publications0() const { return fields_.publications0; }
  const Info& info() const { return fields_.info.get(); }
  const Overrides& overrides() const { return fields_.overrides; }
  const VariantMap& variants() const { return fields_.variants.get(); }
  const VariantPublicationMap& variantPublications() const { return fields_.variantPublications.get(); }

  Project withModule(std::shared_ptr<const Module> value) const;
  Project withVersion0(version::Version value) const;
  Project withDependencies0(std::vector<Entry> value) const;
  Project withConfigurations(ConfigurationMap value) const;
  Project withDependencyManagement0(std::vector<Entry> value) const;
  Project withProperties(std::vector<Property> value) const;
  Project withSnapshotVersioning(std::optional<SnapshotVersioning> value) const;
  Project withPackagingOpt(std::optional<Type> value) const;
  Project withActualVersionOpt0(std::optional<version::Version> value) const;
  Project withOverrides(Overrides value) const;
  Project withVariants(VariantMap value) const;
  Project withVariantPublications(VariantPublicationMap value) const;
  /// The fields with the three declaration lists and the overrides replaced
  /// and the others copied: what building a changed project costs without
  /// copying fields that are only overwritten.
  Fields fieldsWith(std::vector<Entry> dependencies0, std::vector<Entry> dependencyManagement0,
                    std::vector<Property> properties, Overrides overrides) const;

  /// The fetched version when known, else the declared one.
  const version::Version& actualVersion0() const;
  /// The key the parent is looked up under; only with a parent.
  const ModuleVersion& parentKey() const;
  /// Each declared configuration with itself and all it extends, transitively.
  const std::map<Configuration, std::set<Configuration>>& allConfigurations() const;
  /// The configuration each Gradle variant's attributes stand for, a
  /// platform variant counting as a library of the same usage.
  const std::map<Variant::Attributes, Configuration>& depMgmtEquivalentConfigurations() const;
  /// The one dependency a variant marked "$relocated" = "true" points to.
  std::shared_ptr<const Dependency> isRelocatedVariant(const Variant::Attributes& variant) const;
  /// The single best-scoring variant for the selector, or why there is none.
  VariantChoice variantFor(const VariantSelector::AttributesBased& selector) const;

  /// "Project(" + the eighteen fields' text forms + ")".
  std::string toString() const;
  std::size_t hash() const;
  bool operator==(const Project& other) const;

 private:
  // Derived values, each computed once on first request. A copy starts
  // empty, so every instance computes its own.
  struct Derived {
    // Parent chains and completions read the parent's key of every project
    // they meet: its flag and the key share a line.
    platform::OnceFlag parentKeyOnce;
    std::optional<ModuleVersion> parentKey;
    platform::OnceFlag equivalentOnce, hashOnce;
    // Out of line: only projects with variants have any.
    std::unique_ptr<const std::map<Variant::Attributes, Configuration>> depMgmtEquivalentConfigurations;
    std::size_t hash = 0;

    /// Takes the values `other` computed; `other` starts afresh.
    void takeFrom(Derived& other) noexcept;
  };

  template <class T>
  Project withField(T Fields::*field, T value) const {
    Fields fields = fields_;
    fields.*field = std::move(value);
    return Project(std::move(fields));
  }
  bool isModuleBasedBom() const;

  Fields fields_;
  // Held in place, so that a project is one allocation.
  mutable Derived derived_;
};

}  // namespace dirizada::core

template <>
struct std::hash<dirizada::core::Project> {
  std::size_t operator()(const dirizada::core::Project& project) const { return project.hash(); }
};
