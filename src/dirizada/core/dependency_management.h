#pragma once
// Dependency management: what a project, a bill of materials or an override
// declares for the dependencies matching an (organization, name, type,
// classifier) key: a configuration, a version, exclusions and the optional
// flag. Merges are first-wins: later entries only fill in what earlier ones
// leave empty, add their exclusions and may set `optional`.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "dirizada/core/coordinates.h"
#include "dirizada/core/minimized_exclusions.h"
#include "dirizada/version/version_constraint.h"

namespace dirizada::core {

class Dependency;
class Module;

class DependencyManagement {
 public:
  using TextFunction = std::function<std::string(const std::string&)>;

  class Key {
   public:
    Key(Organization organization, ModuleName name, Type type, Classifier classifier);

    const Organization& organization() const { return parts_->organization; }
    const ModuleName& name() const { return parts_->name; }
    const Type& type() const { return parts_->type; }
    const Classifier& classifier() const { return parts_->classifier; }

    /// `f` applied to the organization, name, type and classifier texts.
    Key map(const TextFunction& f) const;
    /// The interned module of the key's organization and name, no attributes.
    std::shared_ptr<const Module> fakeModule() const;

    std::int32_t hashCode() const { return parts_->hashCode; }
    /// "Key(Organization(org), ModuleName(lib), Type(jar), Classifier())".
    std::string toString() const;
    bool operator==(const Key& other) const {
      return parts_ == other.parts_ || (hashCode() == other.hashCode() && texts() == other.texts());
    }
    /// An order for ordered maps only: by the four texts' bytes.
    std::strong_ordering operator<=>(const Key& other) const {
      return parts_ == other.parts_ ? std::strong_ordering::equal : texts() <=> other.texts();
    }

   private:
    struct Parts {
      Organization organization;
      ModuleName name;
      Type type;
      Classifier classifier;
      // Keys are hashed far more often than built: management maps are
      // merged and compared for every dependency a resolution passes them to.
      std::int32_t hashCode;
    };
    using Texts = std::tuple<const std::string&, const std::string&, const std::string&, const std::string&>;
    Texts texts() const {
      return std::tie(parts_->organization.value(), parts_->name.value(), parts_->type.value(),
                      parts_->classifier.value());
    }

    // Shared by the copies: every management map built holds copies of the
    // keys it was built from.
    std::shared_ptr<const Parts> parts_;
  };

  class Values {
   public:
    Values(Configuration config, version::VersionConstraint versionConstraint, MinimizedExclusions minimizedExclusions,
           bool optional, bool global = false);

    const Configuration& config() const { return config_; }
    const version::VersionConstraint& versionConstraint() const { return versionConstraint_; }
    const MinimizedExclusions& minimizedExclusions() const { return minimizedExclusions_; }
    bool optional() const { return optional_; }
    /// A global strict version: the version merge takes it into every choice
    /// for its module.
    bool global() const { return global_; }

    Values withVersionConstraint(version::VersionConstraint versionConstraint) const;
    Values withGlobal(bool global) const;

    /// No configuration, no version text, no exclusions, not optional
    /// (`global` is not looked at).
    bool isEmpty() const;
    /// This entry completed by `other`; this entry itself (with its `global`)
    /// when `other` adds nothing, else a new one with `global` false.
    Values orElse(const Values& other) const;
    /// `f` applied to the configuration and the exclusions; a changed entry
    /// loses `global`.
    Values mapButVersion(const TextFunction& f) const;
    /// `f` applied to the version text; a changed text becomes a lazy
    /// constraint, every other field kept.
    Values mapVersion(const TextFunction& f) const;
    /// The placeholder dependency of this entry under `key`: its version,
    /// configuration, exclusions and optional flag, and a publication of the
    /// key's type and classifier.
    std::shared_ptr<const Dependency> fakeDependency(const Key& key) const;

    std::int32_t hashCode() const;
    /// "Values(Configuration(c), <constraint>, <exclusions>, false)", and a
    /// fifth part "true" for a global entry.
    std::string toString() const;
    bool operator==(const Values& other) const;

   private:
    Configuration config_;
    version::VersionConstraint versionConstraint_;
    MinimizedExclusions minimizedExclusions_;
    bool optional_;
    bool global_;
  };

  using Map = std::map<Key, Values>;

  /// The dependency's management key, and values of `config` and the
  /// dependency's version, exclusions and optional flag.
  static std::pair<Key, Values> entry(const Configuration& config, const Dependency& dependency);

  /// `start` with the pairs added in order; a key met again keeps its first
  /// values, completed by the later ones (`orElse`) when `composeValues` is on.
  static Map add(const Map& start, const std::vector<std::pair<Key, Values>>& entries, bool composeValues);
  /// `add` of the `entry` of each (configuration, dependency) pair.
  static Map addDependencies(
      const Map& start, const std::vector<std::pair<Configuration, std::shared_ptr<const Dependency>>>& dependencies,
      bool composeValues);
  /// `start` with the maps' entries added map by map, as `add` does.
  static Map addAll(const Map& start, const std::vector<Map>& maps, bool composeValues);
};

}  // namespace dirizada::core

template <>
struct std::hash<dirizada::core::DependencyManagement::Key> {
  std::size_t operator()(const dirizada::core::DependencyManagement::Key& key) const {
    return static_cast<std::size_t>(key.hashCode());
  }
};
