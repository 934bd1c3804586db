/*
 * Builds the keys and values of dependency management and merges maps of them, the earlier entry
 * winning. A dependency becomes a key and a value through `entry`, and `addEntry` puts such pairs
 * into a copy of the start map. When composing is on, a repeated key is completed by
 * `Values::orElse`; otherwise the later values are dropped. `addAll` applies the same rule to
 * whole maps but collects only what differs from the start. Keys and values are never changed in
 * place: the mapping methods return the same entry when nothing changed, else a new one.
 */
#include "dirizada/core/dependency_management.h"

#include "dirizada/core/dependency.h"
#include "dirizada/core/module.h"
#include "dirizada/util/record_hash.h"
#include "platform/record_text.h"

namespace dirizada::core {

using util::RecordHash;

using Key = DependencyManagement::Key;
using Values = DependencyManagement::Values;

// The hash is taken before the parameters are moved into `Parts`; moving first would hash
// moved-from texts. It covers the same four texts that equality compares, so equal keys have equal
// hashes.
Key::Key(Organization organization, ModuleName name, Type type, Classifier classifier) {
  const std::int32_t hashCode = RecordHash("Key")
                                    .text(organization.value())
                                    .text(name.value())
                                    .text(type.value())
                                    .text(classifier.value())
                                    .result();
  parts_ = std::make_shared<const Parts>(
      Parts{std::move(organization), std::move(name), std::move(type), std::move(classifier), hashCode});
}

Key Key::map(const TextFunction& f) const {
  std::string organization = f(parts_->organization.value());
  std::string name = f(parts_->name.value());
  std::string type = f(parts_->type.value());
  std::string classifier = f(parts_->classifier.value());
  // An unchanged key is returned as a copy sharing its `Parts`, so nothing is hashed again and
  // comparing it with the original ends at the pointer check.
  if (organization == parts_->organization.value() && name == parts_->name.value() && type == parts_->type.value() &&
      classifier == parts_->classifier.value()) {
    return *this;
  }
  return Key(Organization(std::move(organization)), ModuleName(std::move(name)), Type(std::move(type)),
             Classifier(std::move(classifier)));
}

std::shared_ptr<const Module> Key::fakeModule() const { return Module::apply(parts_->organization, parts_->name); }

std::string Key::toString() const {
  return "Key(" + organization().toString() + ", " + name().toString() + ", " + type().toString() + ", " +
         classifier().toString() + ")";
}

Values::Values(Configuration config, version::VersionConstraint versionConstraint,
               MinimizedExclusions minimizedExclusions, bool optional, bool global)
    : config_(std::move(config)),
      versionConstraint_(std::move(versionConstraint)),
      minimizedExclusions_(std::move(minimizedExclusions)),
      optional_(optional),
      global_(global) {}

Values Values::withVersionConstraint(version::VersionConstraint versionConstraint) const {
  return Values(config_, std::move(versionConstraint), minimizedExclusions_, optional_, global_);
}

Values Values::withGlobal(bool global) const {
  return Values(config_, versionConstraint_, minimizedExclusions_, optional_, global);
}

bool Values::isEmpty() const {
  return config_.isEmpty() && versionConstraint_.asString().empty() && minimizedExclusions_.isEmpty() && !optional_;
}

// Each field has its own rule: configuration and version come from `other` only where this entry's
// are empty, exclusions are joined, and `optional` is set if either side sets it. For example,
// ("compile", "", not optional) completed by ("runtime", "1.0", optional) gives ("compile", "1.0",
// optional).
Values Values::orElse(const Values& other) const {
  const Configuration& config = config_.nonEmpty() ? config_ : other.config_;
  const version::VersionConstraint& versionConstraint =
      versionConstraint_.asString().empty() ? other.versionConstraint_ : versionConstraint_;
  MinimizedExclusions exclusions = other.minimizedExclusions_.join(minimizedExclusions_);
  const bool optional = optional_ || other.optional_;
  // `global` is left out of this comparison, so a global flag on `other` alone changes nothing and
  // is not taken over.
  if (config == config_ && versionConstraint == versionConstraint_ && exclusions == minimizedExclusions_ &&
      optional == optional_) {
    return *this;
  }
  // The constructor's default makes the new entry non-global, even when this one was global.
  return Values(config, versionConstraint, std::move(exclusions), optional);
}

Values Values::mapButVersion(const TextFunction& f) const {
  Configuration config = config_.map(f);
  MinimizedExclusions exclusions = minimizedExclusions_.map(f);
  if (config == config_ && exclusions == minimizedExclusions_) return *this;
  return Values(std::move(config), versionConstraint_, std::move(exclusions), optional_);
}

Values Values::mapVersion(const TextFunction& f) const {
  std::string text = f(versionConstraint_.asString());
  // Comparing texts first keeps the existing constraint object when `f` changes nothing. A changed
  // one goes through `withVersionConstraint`, which keeps `global`, unlike `mapButVersion`.
  if (text == versionConstraint_.asString()) return *this;
  return withVersionConstraint(version::VersionConstraint::apply(std::move(text)));
}

// The result goes through `Dependency::apply`, so a version text holding "/" or "\" raises an
// error here. `global` has no counterpart in a dependency and is lost.
std::shared_ptr<const Dependency> Values::fakeDependency(const Key& key) const {
  return Dependency::apply({
      .module = key.fakeModule(),
      .versionConstraint = versionConstraint_,
      .variantSelector = VariantSelector::ConfigurationBased{config_},
      .minimizedExclusions = minimizedExclusions_,
      .publication = Publication::apply("", key.type(), Extension::empty, key.classifier()),
      .optional = optional_,
      .transitive = true,
  });
}

// Covers the same five fields as `operator==`, `global` included; a field added to one must be
// added to the other.
std::int32_t Values::hashCode() const {
  return RecordHash("Values")
      .text(config_.value())
      .field(static_cast<std::int32_t>(versionConstraint_.hash()))
      .field(static_cast<std::int32_t>(minimizedExclusions_.hash()))
      .flag(optional_)
      .flag(global_)
      .result();
}

std::string Values::toString() const {
  std::string text = "Values(" + config_.toString() + ", " + versionConstraint_.toString() + ", " +
                     minimizedExclusions_.toString() + ", " + platform::textOf(optional_);
  if (global_) text += ", true";
  return text + ")";
}

bool Values::operator==(const Values& other) const {
  return config_ == other.config_ && versionConstraint_ == other.versionConstraint_ &&
         minimizedExclusions_ == other.minimizedExclusions_ && optional_ == other.optional_ && global_ == other.global_;
}

// The values are never global, since the flag is left at its default.
std::pair<Key, Values> DependencyManagement::entry(const Configuration& config, const Dependency& dependency) {
  return {dependency.depManagementKey(),
          Values(config, dependency.versionConstraint(), dependency.minimizedExclusions(), dependency.optional())};
}

namespace {

void addEntry(DependencyManagement::Map& map, const Key& key, const Values& values, bool composeValues) {
  // `try_emplace` leaves an existing entry untouched, so with "1.0" stored and "2.0" added the
  // version stays "1.0", composing or not; composing can still add exclusions or set `optional`.
  const auto [at, added] = map.try_emplace(key, values);
  if (!added && composeValues) at->second = at->second.orElse(values);
}

}  // namespace

DependencyManagement::Map DependencyManagement::addDependencies(
    const Map& start, const std::vector<std::pair<Configuration, std::shared_ptr<const Dependency>>>& dependencies,
    bool composeValues) {
  Map map = start;
  for (const auto& [config, dependency] : dependencies) {
    const auto [key, values] = entry(config, *dependency);
    addEntry(map, key, values, composeValues);
  }
  return map;
}

DependencyManagement::Map DependencyManagement::add(const Map& start,
                                                    const std::vector<std::pair<Key, Values>>& entries,
                                                    bool composeValues) {
  Map map = start;
  for (const auto& [key, values] : entries) addEntry(map, key, values, composeValues);
  return map;
}

DependencyManagement::Map DependencyManagement::addAll(const Map& start, const std::vector<Map>& maps,
                                                       bool composeValues) {
  // Holds only entries that are new or differ from those in `start`, which is read as a fallback
  // and merged in at the end.
  Map collected;
  auto next = maps.begin();
  // From an empty start the first map's entries all go in as they are: one
  // copy of the tree instead of a lookup and an insertion per entry.
  if (start.empty() && next != maps.end()) collected = *next++;
  for (; next != maps.end(); ++next) {
    for (const auto& [key, values] : *next) {
      const Values* previous = nullptr;
      // `collected` is searched before `start`, because it may hold an already completed form of a
      // start entry; reading `start` first would lose what earlier maps added.
      if (auto found = collected.find(key); found != collected.end()) {
        previous = &found->second;
      } else if (auto inStart = start.find(key); inStart != start.end()) {
        previous = &inStart->second;
      }
      if (previous == nullptr) {
        collected.emplace(key, values);
      } else if (composeValues) {
        Values completed = previous->orElse(values);
        // An entry that gained nothing is not written, so `collected` stays empty when the maps
        // add nothing to `start`.
        if (!(completed == *previous)) collected.insert_or_assign(key, std::move(completed));
      }
    }
  }
  // Every caller starts from the empty map; the start's other entries are kept.
  if (collected.empty()) return start;
  // `emplace` skips keys already present, so completed entries are not overwritten by their start
  // forms: a start entry without a version, completed to "1.0" above, keeps "1.0".
  for (const auto& [key, values] : start) collected.emplace(key, values);
  return collected;
}

}  // namespace dirizada::core
