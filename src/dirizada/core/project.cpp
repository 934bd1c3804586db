/*
 * Keeps a project as a set of fields plus values worked out from them on first request. The with
 * methods are const and give back a new project, so cached values never have to follow a changed
 * field. Copying a project leaves its cached values behind, moving takes the finished ones along,
 * and assignment clears the old ones first. Configuration maps are held apart in instances shared
 * between projects, together with their closures. Choosing a variant, text, hash and equality read
 * the fields.
 */
#include "dirizada/core/project.h"

#include <deque>
#include <memory>
#include <mutex>
#include <utility>

#include "dirizada/core/orders.h"
#include "dirizada/core/record_equality.h"
#include "dirizada/util/record_hash.h"
#include "platform/hash.h"
#include "platform/once.h"
#include "platform/record_text.h"

namespace dirizada::core {

using util::fieldHash;

using version::Version;

namespace {

// The attribute that tells a library variant from a platform one. Code below reads one as the
// other where a platform has to stand in for a library.
constexpr std::string_view kCategory = "org.gradle.category";

// The listed variants as (name, attributes), in name order: the order of the map.
std::vector<VariantError::VariantEntry> entriesOf(const Project::VariantMap& variants,
                                                  const std::set<Variant::Attributes>* only = nullptr) {
  // With `only` null every variant is listed; otherwise just those in the set, as for an error
  // that names the tied variants.
  std::vector<VariantError::VariantEntry> entries;
  for (const auto& [variant, attributes] : variants) {
    if (only == nullptr || only->contains(variant)) entries.emplace_back(variant, attributes);
  }
  return entries;
}

}  // namespace

std::shared_ptr<const Project::Configurations::Shared> Project::Configurations::shared(ConfigurationMap map) {
  // Equal maps share one instance, and with it their closures; the last
  // few met are kept.
  // Never destroyed: projects held by other statics may be made during exit.
  static const auto* empty = new std::shared_ptr<const Shared>(std::make_shared<Shared>());
  // The empty map returns before the lock, so it takes neither the mutex nor one of the kept
  // places.
  if (map.empty()) return *empty;
  constexpr std::size_t kKept = 8;
  static std::mutex mutex;
  static auto* recent = new std::deque<std::shared_ptr<const Shared>>();
  // Held over both the search and the insertion: two threads bringing equal maps at once would
  // otherwise each make an instance.
  std::lock_guard lock(mutex);
  for (const auto& known : *recent) {
    // A hit does not move the instance to the front, so places are lost by age and not by use.
    // After eight other maps have been added, the first is gone even if it was just asked for.
    if (known->map == map) return known;
  }
  auto made = std::make_shared<Shared>();
  made->map = std::move(map);
  recent->push_front(made);
  // Dropping an instance from the list does not end it while a project holds it. An equal map
  // brought later then gets a second instance with closures of its own.
  if (recent->size() > kKept) recent->pop_back();
  return made;
}

// Even a default value goes through shared(), so shared_ is set from construction on.
Project::Configurations::Configurations() : Configurations(ConfigurationMap()) {}

Project::Configurations::Configurations(ConfigurationMap map) : shared_(shared(std::move(map))) {}

Project::Configurations::Configurations(std::initializer_list<ConfigurationMap::value_type> entries)
    : Configurations(ConfigurationMap(entries)) {}

// The closures live in the shared instance, so the first request from one project serves all that
// hold the same map. The reference is valid as long as that instance.
const std::map<Configuration, std::set<Configuration>>& Project::Configurations::closures() const {
  platform::callOnce(shared_->closuresOnce, [this] { shared_->closures = Orders::allConfigurations0(shared_->map); });
  return shared_->closures;
}

namespace {

// A flag cannot be reset, so derived values start afresh made anew in place.
void restart(auto& derived) noexcept {
  // Nothing else may be using the object here, and references handed out to its old values end
  // with it. An exception from the new construction would end the program, since this is noexcept.
  std::destroy_at(&derived);
  std::construct_at(&derived);
}

}  // namespace

// Expects a fresh target: a flag already set here would skip its step and keep the old value.
// Setting each value inside callOnce marks it as done, so a later request finds it and does not
// compute it again.
void Project::Derived::takeFrom(Derived& other) noexcept {
  if (other.equivalentOnce.completed()) {
    platform::callOnce(equivalentOnce,
                       [&] { depMgmtEquivalentConfigurations = std::move(other.depMgmtEquivalentConfigurations); });
  }
  if (other.hashOnce.completed()) platform::callOnce(hashOnce, [&] { hash = other.hash; });
  if (other.parentKeyOnce.completed())
    platform::callOnce(parentKeyOnce, [&] { parentKey = std::move(other.parentKey); });
  // Without this, the flags of `other` would still say "done" over values that have been moved
  // away.
  restart(other);
}

Project::Project(Fields fields) : fields_(std::move(fields)) {}

// For a project built from another's changed fields. Just the parent key can be taken over, as it
// depends on parent0 alone; the other derived values may rest on a field that changed.
Project::Project(Fields&& fields, const Project& other) : fields_(std::move(fields)) {
  const auto& parent = fields_.parent0;
  const auto& otherParent = other.fields_.parent0;
  // The version's repr has to match too, so a key is not taken over from a parent whose version is
  // written differently.
  if (!parent || !otherParent || parent->first != otherParent->first ||
      parent->second.repr() != otherParent->second.repr())
    return;
  // If `other` has no key yet, this makes it there as well, so further projects built from `other`
  // find it ready.
  const ModuleVersion& key = other.parentKey();
  platform::callOnce(derived_.parentKeyOnce, [&] { derived_.parentKey.emplace(key); });
}

// Copies the fields alone; derived_ starts empty and is filled again on request.
Project::Project(const Project& other) : fields_(other.fields_) {}

Project& Project::operator=(const Project& other) {
  if (this != &other) {
    fields_ = other.fields_;
    // The old derived values describe the fields just replaced, and their flags would keep them in
    // use.
    restart(derived_);
  }
  return *this;
}

Project::Project(Project&& other) noexcept : fields_(std::move(other.fields_)) { derived_.takeFrom(other.derived_); }

Project& Project::operator=(Project&& other) noexcept {
  // On a self-move the restart below would throw away the very values that takeFrom is to carry
  // over.
  if (this != &other) {
    fields_ = std::move(other.fields_);
    // Has to come before takeFrom, which skips each value whose flag is already set here.
    restart(derived_);
    derived_.takeFrom(other.derived_);
  }
  return *this;
}

Project Project::withModule(std::shared_ptr<const Module> value) const {
  return withField(&Fields::module, std::move(value));
}

Project Project::withVersion0(Version value) const { return withField(&Fields::version0, std::move(value)); }

Project Project::withDependencies0(std::vector<Entry> value) const {
  return withField(&Fields::dependencies0, std::move(value));
}

// Wrapping the map looks it up among the recent ones, so a project given an equal map can share
// closures already computed.
Project Project::withConfigurations(ConfigurationMap value) const {
  return withField(&Fields::configurations, Configurations(std::move(value)));
}

Project Project::withDependencyManagement0(std::vector<Entry> value) const {
  return withField(&Fields::dependencyManagement0, std::move(value));
}

Project Project::withProperties(std::vector<Property> value) const {
  return withField(&Fields::properties, std::move(value));
}

Project Project::withSnapshotVersioning(std::optional<SnapshotVersioning> value) const {
  return withField(&Fields::snapshotVersioning, util::SharedValue(std::move(value)));
}

Project Project::withPackagingOpt(std::optional<Type> value) const {
  return withField(&Fields::packagingOpt, std::move(value));
}

Project Project::withActualVersionOpt0(std::optional<Version> value) const {
  return withField(&Fields::actualVersionOpt0, std::move(value));
}

Project Project::withOverrides(Overrides value) const { return withField(&Fields::overrides, std::move(value)); }

Project Project::withVariants(VariantMap value) const {
  return withField(&Fields::variants, util::SharedValue<VariantMap>(std::move(value)));
}

Project Project::withVariantPublications(VariantPublicationMap value) const {
  return withField(&Fields::variantPublications, util::SharedValue<VariantPublicationMap>(std::move(value)));
}

// Replaces four fields in one go and copies the rest, which spares copying lists that would be
// replaced at once.
Project::Fields Project::fieldsWith(std::vector<Entry> dependencies0, std::vector<Entry> dependencyManagement0,
                                    std::vector<Property> properties, Overrides overrides) const {
  const Fields& f = fields_;
  // Values are matched to fields by position, so the order must follow the declaration of Fields.
  // Swapping the two entry lists would still compile.
  return Fields{f.module,
                f.version0,
                std::move(dependencies0),
                f.configurations,
                f.parent0,
                std::move(dependencyManagement0),
                std::move(properties),
                f.profiles,
                f.versions,
                f.snapshotVersioning,
                f.packagingOpt,
                f.relocated,
                f.actualVersionOpt0,
                f.publications0,
                f.info,
                std::move(overrides),
                f.variants,
                f.variantPublications};
}

const Version& Project::actualVersion0() const {
  return fields_.actualVersionOpt0 ? *fields_.actualVersionOpt0 : fields_.version0;
}

// Needs parent0 to be set, since it is read without a check; callers test for a parent first.
const ModuleVersion& Project::parentKey() const {
  // Asked for at every step of the parent chains and completions that meet
  // the project, so the constraint is made once.
  platform::callOnce(derived_.parentKeyOnce, [this] {
    derived_.parentKey.emplace(fields_.parent0->first,
                               version::VersionConstraint::fromVersion(fields_.parent0->second));
  });
  return *derived_.parentKey;
}

// Comes from the shared configurations and not from derived_, so a copied project still finds
// closures that were computed before.
const std::map<Configuration, std::set<Configuration>>& Project::allConfigurations() const {
  return fields_.configurations.closures();
}

// A platform variant is read as a library variant of the same usage, so it
// maps to "compile" or "runtime" (never "import"), or to nothing without a usage.
const std::map<Variant::Attributes, Configuration>& Project::depMgmtEquivalentConfigurations() const {
  platform::callOnce(derived_.equivalentOnce, [this] {
    std::map<Variant::Attributes, Configuration> equivalent;
    for (const auto& [variant, attributes] : variants()) {
      VariantSelector::AttributesBased::Matchers matchers;
      for (const auto& [name, value] : attributes) {
        auto [matcherName, matcher] = VariantMatcher::fromString(name, value);
        // The test uses the name fromString gives back, not the attribute's own. Just the matcher
        // changes: the variant keeps its original attributes as the key of the result.
        if (matcherName == kCategory && matcher == VariantMatcher::Equals("platform")) {
          matcher = VariantMatcher::Equals("library");
        }
        // If two attributes come back under one matcher name, the later in map order wins.
        matchers.insert_or_assign(std::move(matcherName), std::move(matcher));
      }
      if (std::optional<Configuration> configuration =
              VariantSelector::AttributesBased(std::move(matchers)).equivalentConfiguration()) {
        equivalent.emplace(variant, *configuration);
      }
    }
    // An empty result leaves the pointer null, so a project without equivalents stores no map and
    // readers get the one static empty map.
    if (!equivalent.empty())
      derived_.depMgmtEquivalentConfigurations =
          std::make_unique<const std::map<Variant::Attributes, Configuration>>(std::move(equivalent));
  });
  static const std::map<Variant::Attributes, Configuration> kNone;
  return derived_.depMgmtEquivalentConfigurations ? *derived_.depMgmtEquivalentConfigurations : kNone;
}

// Gives the dependency a relocated variant points to. Null stands for several cases: the variant
// is not declared, its "$relocated" attribute is missing or not "true", or the number of
// dependencies declared under exactly these attributes is not one.
std::shared_ptr<const Dependency> Project::isRelocatedVariant(const Variant::Attributes& variant) const {
  const auto declared = variants().find(variant);
  if (declared == variants().end()) return nullptr;
  const auto marker = declared->second.find("$relocated");
  if (marker == declared->second.end() || marker->second != "true") return nullptr;
  std::shared_ptr<const Dependency> target;
  for (const auto& [declaredUnder, dependency] : fields_.dependencies0) {
    const Variant::Attributes* named = declaredUnder.attributes();
    if (named == nullptr || *named != variant) continue;
    if (target) return nullptr;  // a second target: the relocation is ambiguous
    target = dependency;
  }
  return target;
}

// True for a project with variants and no dependencies of its own whose management sits in either
// place: the declared list or the overrides. A single dependency makes it false.
bool Project::isModuleBasedBom() const {
  return fields_.dependencies0.empty() && !variants().empty() &&
         (!fields_.dependencyManagement0.empty() || !fields_.overrides.isEmpty());
}

// Equally good variants are an error, not a tie to break.
Project::VariantChoice Project::variantFor(const VariantSelector::AttributesBased& selector) const {
  using Score = VariantSelector::Score;
  // Pairs each variant the candidate matches with its score, in map order; a variant without a
  // score is left out.
  const auto retained = [this](const VariantSelector::AttributesBased& candidate) {
    std::vector<std::pair<Variant::Attributes, Score>> kept;
    for (const auto& [variant, attributes] : variants()) {
      if (std::optional<Score> score = candidate.matches(attributes)) kept.emplace_back(variant, *score);
    }
    return kept;
  };

  VariantSelector::AttributesBased chosen = selector;
  std::vector<std::pair<Variant::Attributes, Score>> kept = retained(selector);
  // Tried only when nothing matched, so a variant that fits the request as written is always
  // preferred to the platform reading.
  if (kept.empty() && isModuleBasedBom()) {
    // A BOM published as Gradle metadata only has platform variants; a
    // library request against it means its platform.
    const auto category = selector.matchers().find(kCategory);
    if (category != selector.matchers().end() && category->second == VariantMatcher::Equals("library")) {
      // Replaced even if the second attempt finds nothing either, so the error below names the
      // selector tried last.
      chosen = selector.addAttributes({{std::string(kCategory), VariantMatcher::Equals("platform")}});
      kept = retained(chosen);
    }
  }
  if (kept.empty()) {
    return util::Left(
        VariantError(VariantError::NoVariantFound{fields_.module, actualVersion0(), chosen, entriesOf(variants())}));
  }
  // The list is not empty here, so front() is valid. If scores rank 1, 3, 3, the best is 3 and two
  // variants share it, which is an error; with 1, 3 the second is chosen.
  Score best = kept.front().second;
  for (const auto& [variant, score] : kept) best = std::max(best, score);
  std::set<Variant::Attributes> bestVariants;
  for (const auto& [variant, score] : kept) {
    if (score == best) bestVariants.insert(variant);
  }
  if (bestVariants.size() == 1) return util::Right(*bestVariants.begin());
  // Lists just the tied variants, while the error for no match lists all the project has.
  return util::Left(VariantError(VariantError::FoundTooManyVariants{fields_.module, actualVersion0(), chosen,
                                                                    entriesOf(variants(), &bestVariants)}));
}

std::string Project::toString() const {
  using platform::textOf;
  const Fields& f = fields_;
  const std::string parts[] = {textOf(f.module),
                               f.version0.toString(),
                               textOf(f.dependencies0),
                               textOf(f.configurations.get()),
                               textOf(f.parent0),
                               textOf(f.dependencyManagement0),
                               textOf(f.properties),
                               textOf(f.profiles),
                               textOf(f.versions.get()),
                               textOf(f.snapshotVersioning.get()),
                               textOf(f.packagingOpt),
                               textOf(f.relocated),
                               textOf(f.actualVersionOpt0),
                               textOf(f.publications0),
                               f.info.get().toString(),
                               f.overrides.toString(),
                               textOf(f.variants.get()),
                               textOf(f.variantPublications.get())};
  std::string text = "Project(";
  for (const std::string& part : parts) {
    // Compares addresses to spot the first part. Comparing texts would drop the separator before a
    // later part that reads the same as the first.
    if (&part != &parts[0]) text += ", ";
    text += part;
  }
  return text + ")";
}

std::size_t Project::hash() const {
  platform::callOnce(derived_.hashOnce, [this] {
    const Fields& f = fields_;
    std::size_t h = 0;
    for (std::int32_t part :
         {fieldHash(f.module), fieldHash(f.version0), fieldHash(f.dependencies0), fieldHash(f.configurations.get()),
          fieldHash(f.parent0), fieldHash(f.dependencyManagement0), fieldHash(f.properties), fieldHash(f.profiles),
          fieldHash(f.versions.get()), fieldHash(f.snapshotVersioning.get()), fieldHash(f.packagingOpt),
          fieldHash(f.relocated), fieldHash(f.actualVersionOpt0), fieldHash(f.publications0), fieldHash(f.info.get()),
          fieldHash(f.overrides), fieldHash(f.variants.get()), fieldHash(f.variantPublications.get())}) {
      // The cast through unsigned keeps a negative part from being sign-extended: -1 goes in as
      // 4294967295, not as a 64-bit value with all bits set.
      h = platform::hashCombine(h, static_cast<std::uint32_t>(part));
    }
    derived_.hash = h;
  });
  return derived_.hash;
}

// Derived values are left out because they follow from the fields, and equal projects may have
// computed different ones so far. A field added to Fields belongs here and in hash(), or projects
// differing in it alone would count as equal.
bool Project::operator==(const Project& other) const {
  if (this == &other) return true;
  const Fields& a = fields_;
  const Fields& b = other.fields_;
  return sameValue(a.module, b.module) && a.version0 == b.version0 && sameValue(a.dependencies0, b.dependencies0) &&
         a.configurations == b.configurations && sameValue(a.parent0, b.parent0) &&
         sameValue(a.dependencyManagement0, b.dependencyManagement0) && a.properties == b.properties &&
         a.profiles == b.profiles && a.versions == b.versions && a.snapshotVersioning == b.snapshotVersioning &&
         a.packagingOpt == b.packagingOpt && a.relocated == b.relocated && a.actualVersionOpt0 == b.actualVersionOpt0 &&
         sameValue(a.publications0, b.publications0) && a.info == b.info && a.overrides == b.overrides &&
         a.variants == b.variants && a.variantPublications == b.variantPublications;
}

}  // namespace dirizada::core
