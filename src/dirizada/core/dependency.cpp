/*
 * Builds dependencies as shared, interned values: a request for fields equal to those of a live
 * dependency gets that dependency back. Whatever has to build one, from fields, a changed copy or
 * a draft, computes a hash and ends in the instance cache, which runs the constructor only when no
 * equal entry is found. The hash has two stages, all fields but the version and then the version,
 * so that clearing or ignoring the version can reuse the first. FieldRefs lets hashing and
 * comparing read any source without copying it. Cleared copies and the management key are worked
 * out on first use and kept in the instance.
 */
#include "dirizada/core/dependency.h"

#include "dirizada/containers/intern_map.h"
#include "dirizada/core/record_equality.h"
#include "dirizada/core/validation.h"
#include "platform/hash.h"
#include "platform/once.h"
#include "platform/record_text.h"

namespace dirizada::core {
namespace {

// One table serves the whole process. Equal dependencies are shared only as long as each
// construction goes through it.
containers::InternMap<Dependency>& instanceCache() {
  // Never destroyed: dependencies held by other statics may be released after it.
  static auto* cache = new containers::InternMap<Dependency>();
  return *cache;
}

// The twelve fields read in place, from built fields, a built dependency or
// a draft: what interning hashes and compares.
struct FieldRefs {
  // All but the three flags are references, so a FieldRefs is usable only while its source is
  // alive and its fields have not been moved out.
  const std::shared_ptr<const Module>& module;
  const version::VersionConstraint& versionConstraint;
  const VariantSelector& variantSelector;
  const MinimizedExclusions& minimizedExclusions;
  const std::shared_ptr<const Publication>& publication;
  bool optional;
  bool transitive;
  const Overrides& overrides;
  bool endorseStrictVersions;
  const DependencyManagement::Map& overridesMap;
  const std::vector<Dependency::BomModuleVersion>& bomDependencies;
  const std::vector<BomDependency>& boms;
};

// What a dependency without extras is read as: these, rather than its own
// empty fields on a line of their own. Made on first use: dependencies are
// built while other files' statics are.
struct NoExtras {
  DependencyManagement::Map overridesMap;
  std::vector<Dependency::BomModuleVersion> bomDependencies;
  std::vector<BomDependency> boms;
};
const NoExtras& noExtras() {
  static const NoExtras none;
  return none;
}

// The values are matched to the members of FieldRefs by position. `optional` and `transitive` are
// neighbours of the same type, so swapping them would still compile.
FieldRefs refsOf(const Dependency::Fields& f) {
  return {
      f.module,     f.versionConstraint, f.variantSelector,       f.minimizedExclusions, f.publication,     f.optional,
      f.transitive, f.overrides,         f.endorseStrictVersions, f.overridesMap,        f.bomDependencies, f.boms};
}

// The fields of `source`, a dependency or a draft, where `built` is the
// dependency itself or the one the draft started from: a draft sets none of
// the fields read from `built` but the overrides map, which it only drops.
template <class Source>
FieldRefs refsOf(const Source& source, const Dependency& built) {
  // One flag covers the three extras together: if only `boms` has entries, all three are read from
  // the source. Using the shared empties changes no result, since they compare and hash like the
  // dependency's own empty ones.
  const NoExtras* none = built.extrasEmpty() ? &noExtras() : nullptr;
  return {source.module(),
          source.versionConstraint(),
          source.variantSelector(),
          source.minimizedExclusions(),
          source.publication(),
          source.optional(),
          built.transitive(),
          source.overrides(),
          built.endorseStrictVersions(),
          none ? none->overridesMap : source.overridesMap(),
          none ? none->bomDependencies : built.bomDependencies(),
          none ? none->boms : built.boms()};
}

FieldRefs refsOf(const Dependency& dependency) { return refsOf(dependency, dependency); }

// The draft answers for the fields it can change and from() for the rest, so this has to run while
// the draft still holds the dependency it started from.
FieldRefs refsOf(const Dependency::Draft& draft) { return refsOf(draft, draft.from()); }

// The hash of every field but the version, which comes last so that the
// copy with the version cleared is hashed from it.
std::size_t hashButVersionOf(const FieldRefs& fields) {
  using platform::hashCombine;
  // The eleven fields hashed here are the ones sameFieldsButVersion compares. A field hashed but
  // not compared could keep equal dependencies apart in the cache; one compared but not hashed
  // would only cause more collisions.
  std::size_t hash = fields.module->hash();
  hash = hashCombine(hash, static_cast<std::size_t>(fields.variantSelector.hash()));
  hash = hashCombine(hash, fields.minimizedExclusions.hash());
  hash = hashCombine(hash, fields.publication->hash());
  hash = hashCombine(hash, fields.optional ? 1231 : 1237);
  hash = hashCombine(hash, fields.transitive ? 1231 : 1237);
  // Empty containers add nothing, so a dependency without extras goes from the transitive flag
  // straight to the overrides.
  for (const auto& [key, values] : fields.overridesMap) {
    hash = hashCombine(
        hash, hashCombine(static_cast<std::size_t>(key.hashCode()), static_cast<std::size_t>(values.hashCode())));
  }
  for (const auto& [module, version] : fields.bomDependencies) {
    hash = hashCombine(hash, hashCombine(module->hash(), version.hash()));
  }
  for (const BomDependency& bom : fields.boms) hash = hashCombine(hash, static_cast<std::size_t>(bom.hashCode()));
  hash = hashCombine(hash, fields.overrides.hash());
  return hashCombine(hash, fields.endorseStrictVersions ? 1231 : 1237);
}

// sameValue is used for the fields that hold shared pointers, where a plain == would compare
// addresses and tell apart equal modules or publications held in separate objects.
bool sameFieldsButVersion(const FieldRefs& a, const FieldRefs& b) {
  return sameValue(a.module, b.module) && a.variantSelector == b.variantSelector &&
         a.minimizedExclusions == b.minimizedExclusions && sameValue(a.publication, b.publication) &&
         a.optional == b.optional && a.transitive == b.transitive && a.overridesMap == b.overridesMap &&
         sameValue(a.bomDependencies, b.bomDependencies) && a.boms == b.boms && a.overrides == b.overrides &&
         a.endorseStrictVersions == b.endorseStrictVersions;
}

bool sameFields(const FieldRefs& a, const FieldRefs& b) {
  return sameFieldsButVersion(a, b) && a.versionConstraint == b.versionConstraint;
}

// Both ways into the cache add the version through this function, so a copy hashed from a stored
// version-free part lands on the same hash as one hashed from its fields.
std::size_t withVersion(std::size_t hashButVersion, const version::VersionConstraint& version) {
  return platform::hashCombine(hashButVersion, version.hash());
}

// A '$' anywhere in the version or the configuration counts: "${foo.version}" does, and so does
// "1.$x". Attribute selectors, overrides and BOM entries are not looked at.
bool hasPropertiesOf(const Dependency::Fields& fields) {
  if (fields.module->hasProperties()) return true;
  if (fields.versionConstraint.asString().find('$') != std::string::npos) return true;
  if (fields.publication->attributesHaveProperties()) return true;
  if (const auto* byConfiguration = fields.variantSelector.configurationBased();
      byConfiguration != nullptr && byConfiguration->configuration.value().find('$') != std::string::npos) {
    return true;
  }
  return fields.minimizedExclusions.hasProperties();
}

}  // namespace

std::shared_ptr<const Dependency> Dependency::apply(Fields fields) { return intern(std::move(fields)); }

// The version text is checked here, ahead of the hash and the lookup. The overload with a ready
// hash does no check, so its callers answer for the version themselves.
std::shared_ptr<const Dependency> Dependency::intern(Fields&& fields) {
  Validation::assertValid(fields.versionConstraint.asString(), "version");
  // Hashing `fields` beside the std::move is fine because the parameter is an rvalue reference, so
  // nothing is moved by the call itself. With a by-value parameter the hash could be taken from
  // emptied fields.
  return intern(std::move(fields), hashButVersionOf(refsOf(fields)));
}

// `hashButVersion` must belong to exactly these fields: it is stored in the new instance and used
// later by clearVersion and sameButVersion. The fields are moved out only in the second callback,
// so comparing against them makes sense only before that runs.
std::shared_ptr<const Dependency> Dependency::intern(Fields&& fields, std::size_t hashButVersion) {
  const std::size_t hash = withVersion(hashButVersion, fields.versionConstraint);
  // Many dependencies built equal one alive already (a copy asked for
  // again, a change that changes nothing): those are found without
  // building a copy to drop.
  return instanceCache().findOrAdd(
      hash, [&](const Dependency& known) { return sameFields(refsOf(known), refsOf(fields)); },
      [&] { return std::make_shared<const Dependency>(BuildToken{}, std::move(fields), hashButVersion, hash); });
}

std::shared_ptr<const Dependency> Dependency::apply(std::shared_ptr<const Module> module,
                                                    version::VersionConstraint versionConstraint,
                                                    VariantSelector variantSelector,
                                                    const std::set<MinimizedExclusions::Pair>& exclusions,
                                                    const Attributes& attributes, bool optional, bool transitive) {
  // Only the type and the classifier come from the attributes; the publication's first text and
  // its extension are empty.
  return apply(std::move(module), std::move(versionConstraint), std::move(variantSelector), exclusions,
               Publication::apply("", attributes.type(), Extension::empty, attributes.classifier()), optional,
               transitive);
}

std::shared_ptr<const Dependency> Dependency::apply(std::shared_ptr<const Module> module,
                                                    version::VersionConstraint versionConstraint,
                                                    VariantSelector variantSelector,
                                                    const std::set<MinimizedExclusions::Pair>& exclusions,
                                                    std::shared_ptr<const Publication> publication, bool optional,
                                                    bool transitive) {
  // The fields not named here, the overrides, the strict version flag and the three extras, take
  // the defaults that Fields gives them. The exclusions are turned into their minimized form on
  // the way in.
  return apply(Fields{.module = std::move(module),
                      .versionConstraint = std::move(versionConstraint),
                      .variantSelector = std::move(variantSelector),
                      .minimizedExclusions = MinimizedExclusions::apply(exclusions),
                      .publication = std::move(publication),
                      .optional = optional,
                      .transitive = transitive});
}

// A draft can keep the map it started with or drop it, but not replace it, so a flag is enough and
// the dropped case can return the shared empty map by reference.
const DependencyManagement::Map& Dependency::Draft::overridesMap() const {
  return changes_.overridesMapDropped ? noExtras().overridesMap : from_->overridesMap();
}

// Asks whether a change is recorded, not whether it differs from the starting dependency. One
// recorded with an equal value is settled by the lookup in build().
bool Dependency::Draft::changed() const {
  return changes_.module || changes_.versionConstraint || changes_.variantSelector || changes_.minimizedExclusions ||
         changes_.publication || changes_.optional || changes_.overrides || changes_.overridesMapDropped;
}

// Uses up the draft: changed fields are left moved from, so hashes and comparisons have to be done
// before this is called.
Dependency::Fields Dependency::Draft::takeFields() {
  // The fields as the changes leave them; those changed are moved out.
  const FieldRefs kept = refsOf(*this);
  // Returns by value. A changed field is moved out of the draft, while an unchanged one is copied,
  // because the starting dependency is shared and must keep its own.
  const auto take = [](auto& changed, const auto& otherwise) { return changed ? std::move(*changed) : otherwise; };
  return Fields{
      .module = take(changes_.module, kept.module),
      .versionConstraint = take(changes_.versionConstraint, kept.versionConstraint),
      .variantSelector = take(changes_.variantSelector, kept.variantSelector),
      .minimizedExclusions = take(changes_.minimizedExclusions, kept.minimizedExclusions),
      .publication = take(changes_.publication, kept.publication),
      .optional = kept.optional,
      .transitive = kept.transitive,
      .overrides = take(changes_.overrides, kept.overrides),
      .endorseStrictVersions = kept.endorseStrictVersions,
      .overridesMap = kept.overridesMap,
      .bomDependencies = kept.bomDependencies,
      .boms = kept.boms,
  };
}

// Does the work of intern() without first assembling a Fields. `refs` points into the draft and
// the dependency it started from, and the draft's fields are taken only in the callback that
// builds a new instance.
std::shared_ptr<const Dependency> Dependency::Draft::build() && {
  // With nothing recorded the starting dependency itself is handed back, with no hash and no
  // lookup.
  if (!changed()) return std::move(from_);
  const FieldRefs refs = refsOf(*this);
  // This path does not pass through intern(), so the version has to be checked here as well.
  Validation::assertValid(refs.versionConstraint.asString(), "version");
  const std::size_t hashButVersion = hashButVersionOf(refs);
  const std::size_t hash = withVersion(hashButVersion, refs.versionConstraint);
  // Most drafts equal a live dependency, another entry's twin: those are
  // found before any field is copied.
  return instanceCache().findOrAdd(
      hash, [&](const Dependency& known) { return sameFields(refsOf(known), refs); },
      [&] { return std::make_shared<const Dependency>(BuildToken{}, *this, hashButVersion, hash); });
}

// Both hashes are taken on trust from the caller. The derived values are computed in the body,
// once `fields_` has been filled.
Dependency::Dependency(BuildToken, Fields&& fields, std::size_t hashButVersion, std::size_t hash)
    : hash_(hash), hashButVersion_(hashButVersion), fields_(std::move(fields)) {
  deriveFromFields();
}

// The hashes come in ready made because takeFields() empties the draft they were computed from.
Dependency::Dependency(BuildToken, Draft& draft, std::size_t hashButVersion, std::size_t hash)
    : hash_(hash), hashButVersion_(hashButVersion), fields_(draft.takeFields()) {
  deriveFromFields();
}

// Computed once per instance, which holds because changes are made on a copy of the fields and
// never on `fields_` itself. A new field that matters to one of these values has to be added here
// or in hasPropertiesOf.
void Dependency::deriveFromFields() {
  hasProperties_ = hasPropertiesOf(fields_);
  // Has to cover each of the three extras: refsOf reads them all as empty when this is true, so
  // one left out would be ignored in hashing and comparing.
  extrasEmpty_ = fields_.overridesMap.empty() && fields_.bomDependencies.empty() && fields_.boms.empty();
  moduleVersionHash_ = moduleVersionHash(*fields_.module, fields_.versionConstraint);
}

// The shared path of the with... methods: copy the fields, let the setter alter the copy, then
// check, hash and look it up. A change that changes nothing finds this same dependency again, at
// the cost of the copy and the hash.
template <class Setter>
std::shared_ptr<const Dependency> Dependency::changed(Setter&& set) const {
  Fields fields = fields_;
  std::forward<Setter>(set)(fields);
  return intern(std::move(fields));
}

std::shared_ptr<const Dependency> Dependency::withModule(std::shared_ptr<const Module> module) const {
  return changed([&](Fields& f) { f.module = std::move(module); });
}
std::shared_ptr<const Dependency> Dependency::withVersionConstraint(
    version::VersionConstraint versionConstraint) const {
  // The early return gives what the lookup would have given, without copying and hashing the
  // fields. The setters that lack such a test leave it to the lookup.
  if (versionConstraint == fields_.versionConstraint) return self();
  return changed([&](Fields& f) { f.versionConstraint = std::move(versionConstraint); });
}
std::shared_ptr<const Dependency> Dependency::withVariantSelector(VariantSelector variantSelector) const {
  if (variantSelector == fields_.variantSelector) return self();
  return changed([&](Fields& f) { f.variantSelector = std::move(variantSelector); });
}
std::shared_ptr<const Dependency> Dependency::withMinimizedExclusions(MinimizedExclusions minimizedExclusions) const {
  return changed([&](Fields& f) { f.minimizedExclusions = std::move(minimizedExclusions); });
}
std::shared_ptr<const Dependency> Dependency::withPublication(std::shared_ptr<const Publication> publication) const {
  return changed([&](Fields& f) { f.publication = std::move(publication); });
}
std::shared_ptr<const Dependency> Dependency::withOptional(bool optional) const {
  if (optional == fields_.optional) return self();
  return changed([&](Fields& f) { f.optional = optional; });
}
std::shared_ptr<const Dependency> Dependency::withTransitive(bool transitive) const {
  if (transitive == fields_.transitive) return self();
  return changed([&](Fields& f) { f.transitive = transitive; });
}
std::shared_ptr<const Dependency> Dependency::withOverridesMap(DependencyManagement::Map overridesMap) const {
  return changed([&](Fields& f) { f.overridesMap = std::move(overridesMap); });
}
std::shared_ptr<const Dependency> Dependency::withBomDependencies(std::vector<BomModuleVersion> bomDependencies) const {
  return changed([&](Fields& f) { f.bomDependencies = std::move(bomDependencies); });
}
std::shared_ptr<const Dependency> Dependency::withBoms(std::vector<BomDependency> boms) const {
  return changed([&](Fields& f) { f.boms = std::move(boms); });
}
std::shared_ptr<const Dependency> Dependency::withOverrides(Overrides overrides) const {
  if (overrides == fields_.overrides) return self();
  return changed([&](Fields& f) { f.overrides = std::move(overrides); });
}
std::shared_ptr<const Dependency> Dependency::withEndorseStrictVersions(bool endorseStrictVersions) const {
  return changed([&](Fields& f) { f.endorseStrictVersions = endorseStrictVersions; });
}

// Not a plain copy with new arguments: the overrides, the strict version flag and both BOM lists
// are carried over, but the overrides map is emptied. The publication is built anew from the
// attributes, so nothing of the old one remains.
std::shared_ptr<const Dependency> Dependency::copy(std::shared_ptr<const Module> module,
                                                   version::VersionConstraint versionConstraint,
                                                   VariantSelector variantSelector,
                                                   MinimizedExclusions minimizedExclusions,
                                                   const Attributes& attributes, bool optional, bool transitive) const {
  return apply(Fields{
      .module = std::move(module),
      .versionConstraint = std::move(versionConstraint),
      .variantSelector = std::move(variantSelector),
      .minimizedExclusions = std::move(minimizedExclusions),
      .publication = Publication::apply("", attributes.type(), Extension::empty, attributes.classifier()),
      .optional = optional,
      .transitive = transitive,
      .overrides = fields_.overrides,
      .endorseStrictVersions = fields_.endorseStrictVersions,
      .overridesMap = {},
      .bomDependencies = fields_.bomDependencies,
      .boms = fields_.boms,
  });
}

// Unlike copy(), this starts from the existing publication and replaces just its type and
// classifier.
std::shared_ptr<const Dependency> Dependency::withAttributes(const Attributes& attributes) const {
  return withPublication(fields_.publication->withType(attributes.type())->withClassifier(attributes.classifier()));
}

std::shared_ptr<const Dependency> Dependency::addOverrides(const Overrides& overrides) const {
  return withOverrides(Overrides::add({fields_.overrides, overrides}));
}

std::shared_ptr<const Dependency> Dependency::clearExclusions() const {
  // More than a shortcut. With nothing to clear, the lookup would return this very object, and
  // `clearExclusions_` would then hold a shared pointer to its own owner, which would never be
  // released.
  if (fields_.minimizedExclusions.isEmpty()) return self();
  // The cleared copy is made at the first call and kept, so later calls cost no copy or lookup. It
  // stays alive at least as long as this dependency.
  platform::callOnce(clearExclusionsOnce_, [this] {
    clearExclusions_ = changed([](Fields& f) { f.minimizedExclusions = MinimizedExclusions::zero(); });
  });
  return clearExclusions_;
}

std::shared_ptr<const Dependency> Dependency::clearOverrides() const {
  // Needed for the same reason as in clearExclusions: a dependency must not end up holding itself.
  if (fields_.overrides.isEmpty()) return self();
  platform::callOnce(clearOverridesOnce_,
                     [this] { clearOverrides_ = changed([](Fields& f) { f.overrides = Overrides::empty(); }); });
  return clearOverrides_;
}

std::shared_ptr<const Dependency> Dependency::clearVersion() const {
  // Here too an already empty version has to return early, or `clearVersion_` would point back at
  // this object.
  if (fields_.versionConstraint.asString().empty()) return self();
  // The empty version needs no check, and the other fields are hashed already.
  platform::callOnce(clearVersionOnce_, [this] {
    Fields fields = fields_;
    fields.versionConstraint = version::VersionConstraint::empty();
    // The stored hash still fits, because the version is the one field changed and it is not part
    // of that hash.
    clearVersion_ = intern(std::move(fields), hashButVersion_);
  });
  return clearVersion_;
}

// Unequal hashes settle most differences cheaply; equal ones can collide, so the fields are
// compared as well. Two dependencies that differ only in versions 1.0 and 2.0 are the same here.
bool Dependency::sameButVersion(const Dependency& other) const {
  return this == &other ||
         (hashButVersion_ == other.hashButVersion_ && sameFieldsButVersion(refsOf(*this), refsOf(other)));
}

// The key is chosen once and remembered as a pointer, either into the module or into this object.
// The returned reference is therefore good only while this dependency is alive.
const DependencyManagement::Key& Dependency::depManagementKey() const {
  platform::callOnce(depManagementKeyOnce_, [this] {
    const Publication& publication = *fields_.publication;
    // An empty type counts as "jar". Empty type and classifier thus give the module's shared jar
    // key, while type "jar" with classifier "tests" needs a key of its own.
    const Type& type = publication.type().isEmpty() ? Type::jar : publication.type();
    if (type == Type::jar && publication.classifier().isEmpty()) {
      // `fields_` holds the module, so this pointer stays good as long as the dependency does.
      depManagementKey_ = &fields_.module->jarManagementKey();
    } else {
      // The key is stored in this instance and pointed to from it, which works because instances
      // are shared by pointer and not copied.
      depManagementKey_ = &otherManagementKey_.emplace(fields_.module->organization(), fields_.module->name(), type,
                                                       publication.classifier());
    }
  });
  return *depManagementKey_;
}

// A selector that yields no configuration gives an empty one here, so its attributes are lost in
// the result.
BomDependency Dependency::asBomDependency() const {
  return BomDependency(fields_.module, fields_.versionConstraint,
                       fields_.variantSelector.asConfiguration().value_or(Configuration::empty), false);
}

// Meant for reading, not for telling dependencies apart: the overrides map and the BOM lists are
// not shown, so two unequal dependencies can print the same text.
std::string Dependency::toString() const {
  const auto* byConfiguration = fields_.variantSelector.configurationBased();
  std::string text =
      "Dependency(" + fields_.module->repr() + ", " + fields_.versionConstraint.asString() + ", " +
      (byConfiguration != nullptr ? byConfiguration->configuration.toString() : fields_.variantSelector.toString()) +
      ", " + platform::textOf(fields_.minimizedExclusions.toSet()) + ", " + fields_.publication->toString() + ", " +
      platform::textOf(fields_.optional) + ", " + platform::textOf(fields_.transitive);
  // The last two parts appear only when set. With no overrides but strict versions endorsed,
  // "true" directly follows the transitive flag.
  if (fields_.overrides.nonEmpty()) text += ", " + platform::textOf(fields_.overrides.flatten());
  if (fields_.endorseStrictVersions) text += ", true";
  return text + ")";
}

// Identity answers first, which is the usual outcome for equal interned dependencies; otherwise
// all twelve fields are compared.
bool Dependency::operator==(const Dependency& other) const {
  return this == &other || sameFields(refsOf(*this), refsOf(other));
}

}  // namespace dirizada::core
