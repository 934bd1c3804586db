/*
 * Builds, copies, compares and prints the states of a resolution. A state is a handle on a shared,
 * constant record holding the fields, the views derived from them and the helpers used for
 * merging. New states come about in two ways: the setters copy the fields and go through the
 * public constructor, which starts with nothing derived, while a step of the fix point goes
 * through `successor`, which carries over what the state before already worked out. The record
 * operations at the end go through the fields in one fixed order that they have to agree on.
 */
#include "dirizada/core/resolution.h"

#include <functional>
#include <stdexcept>

#include "dirizada/core/resolution_views.h"
#include "platform/record_text.h"

namespace dirizada::core {

namespace {

// Gives the same text for the same entries whatever order the map visits them in, because the
// finished entry texts are sorted rather than the keys. Entries "b -> 2" and "a -> 1" give "Map(a
// -> 1, b -> 2)"; an empty map gives "Map()".
template <class Map>
std::string mapText(const Map& map) {
  std::vector<std::string> entries;
  map.forEach([&](const auto& key, const auto& value) {
    // The key arrives as a const reference, so it is decayed before the comparison. The test is
    // made at compile time, so a key type needs support only from the branch it takes.
    if constexpr (std::is_same_v<std::decay_t<decltype(key)>, ModuleVersion>) {
      entries.push_back(moduleVersionText(key) + " -> " + platform::textOf(value));
    } else {
      entries.push_back(platform::textOf(key) + " -> " + platform::textOf(value));
    }
  });
  std::sort(entries.begin(), entries.end());
  std::string text = "Map(";
  for (std::size_t index = 0; index < entries.size(); ++index) text += (index > 0 ? ", " : "") + entries[index];
  return text + ")";
}

std::string conflictsText(const Resolution::Conflicts& conflicts) {
  std::vector<std::string> members;
  conflicts.forEach([&](const Resolution::DependencyPtr& dependency) { members.push_back(dependency->toString()); });
  // Sorted by text, since a hash-based set promises no order that could be printed repeatably.
  std::sort(members.begin(), members.end());
  std::string text = "Set(";
  for (std::size_t index = 0; index < members.size(); ++index) text += (index > 0 ? ", " : "") + members[index];
  return text + ")";
}

}  // namespace

// The list is dereferenced unchecked here and in the comparison, so it must never be null; no
// roots means an empty list.
std::string Resolution::SharedDependencies::toString() const { return platform::textOf(*list); }
// The recording order is left out of the text, as it is left out of equality.
std::string Resolution::CachedErrors::toString() const { return platform::textOf(messages); }

const std::set<Type>& Resolution::defaultTypes() {
  // Built on the first call and kept for the rest of the program, so callers may hold on to the
  // reference.
  static const std::set<Type> kTypes{Type("jar"),          Type("test-jar"),       Type("bundle"),
                                     Type("maven-plugin"), Type("eclipse-plugin"), Type("hk2-jar"),
                                     Type("orbit"),        Type("ruvov-jar"),      Type("klib")};
  return kTypes;
}

Resolution Resolution::apply() { return Resolution(Fields{}); }

Resolution::Resolution(Fields fields) {
  // The merge helper reads two of the fields, so it has to be made before the next line moves them
  // away.
  auto merging = std::make_shared<IncrementalMerge>(fields.forceVersions0, fields.reconciliation0);
  impl_ = std::make_shared<const Impl>(std::move(fields), std::move(merging), std::make_shared<InheritedProperties>());
}

// The merge helper and the inherited properties are shared with the new state, not rebuilt. The
// helper was made from this state's forced versions and reconciliation, so `fields` must hold the
// same two values; nothing here checks that. A change to either has to go through the setters.
Resolution Resolution::successor(Fields fields, bool cachesKept) const {
  // Not const yet, so that the earlier findings can be written into it below; once wrapped in a
  // Resolution it is reached only as const.
  auto next = std::make_shared<Impl>(std::move(fields), impl_->merging, impl_->inheritedProperties);
  // The BOMs depend on the roots, the BOM fields and the default
  // configuration alone, which a next state mostly keeps: reading them
  // again would read every root. Without BOMs so do the processed roots.
  const Fields& kept = next->fields;
  // The comparison reads the fields from the new record because `fields` has been moved from.
  // Roots passed on unchanged share one list, so that test usually ends at the pointer.
  if (kept.rootDependencies == impl_->fields.rootDependencies && kept.defaultConfiguration == defaultConfiguration() &&
      kept.boms == boms() && kept.bomDependencies == bomDependencies() &&
      kept.bomModuleVersions == bomModuleVersions()) {
    // Fills the view of the new state at once with this state's answer, computing it here first if
    // nobody had asked for it.
    next->views.globalBomModuleVersions.get([this] { return globalBomModuleVersions(); });
    next->views.allBomModuleVersions.get([this] { return allBomModuleVersions(); });
    // With BOMs the processed roots also depend on which BOMs are fetched, and that can change
    // from one state to the next, so they are handed on only when there are none.
    if (allBomModuleVersions().empty()) {
      // Called for its effect: it fills this state's view, which the next line peeks into and
      // dereferences.
      processedRootDependencies();
      next->views.processedRootDependencies.get([this] { return *views().processedRootDependencies.peek(); });
    }
  }
  // A state that gathered nothing passes on what its own state before did.
  const auto* gathered = views().transitiveDependenciesAndErrors.peek();
  next->gatheredBefore = gathered != nullptr ? *gathered : impl_->gatheredBefore;
  // Peeking does not compute anything. If state 1 worked this out and state 2 did not, state 3
  // still receives the finding of state 1.
  const auto* reached = views().reachability.peek();
  next->reachabilityBefore = reached != nullptr ? *reached : impl_->reachabilityBefore.load();
  // A finding of missing keys holds only against caches that have lost nothing: a key it passed
  // over as cached could be missing from replaced caches. Without that promise the new state gets
  // no earlier finding.
  if (cachesKept) {
    const auto* found = views().missingFromCache.peek();
    next->missingBefore = found != nullptr ? *found : impl_->missingBefore;
  }
  return Resolution(std::move(next));
}

// The reference lives only as long as some state holding this record, so do not keep it from a
// temporary state.
const Resolution::Fields& Resolution::fields() const { return impl_->fields; }

// Gives write access from a const state, since a view is filled on first use. That changes what is
// remembered, not the fields.
Resolution::Views& Resolution::views() const { return impl_->views; }

// Shared by the setters. The member pointer picks the field, and all the others are copied from
// this state. Going through the public constructor gives the copy its own merge helper and empty
// views, so nothing derived from the old value survives.
template <class T>
Resolution Resolution::withField(T Fields::*field, T value) const {
  Fields fields = impl_->fields;
  fields.*field = std::move(value);
  return Resolution(std::move(fields));
}

// The list is wrapped once here; states copied from the result then share it by pointer.
Resolution Resolution::withRootDependencies(DependencyList value) const {
  return withField(&Fields::rootDependencies,
                   SharedDependencies{std::make_shared<const DependencyList>(std::move(value))});
}
Resolution Resolution::withDependencySet(DependencySet value) const {
  return withField(&Fields::dependencySet, std::move(value));
}
Resolution Resolution::withForceVersions0(ModuleVersions value) const {
  return withField(&Fields::forceVersions0, std::move(value));
}
Resolution Resolution::withConflicts(Conflicts value) const { return withField(&Fields::conflicts, std::move(value)); }
Resolution Resolution::withProjectCache0(ProjectCache value) const {
  return withField(&Fields::projectCache0, std::move(value));
}
Resolution Resolution::withErrorCache(ErrorCache value) const {
  return withField(&Fields::errorCache, std::move(value));
}
Resolution Resolution::withFinalDependenciesCache(FinalDependenciesCache value) const {
  return withField(&Fields::finalDependenciesCache, std::move(value));
}
Resolution Resolution::withFilter(Filter value) const { return withField(&Fields::filter, std::move(value)); }
Resolution Resolution::withReconciliation0(ReconciliationByModule value) const {
  return withField(&Fields::reconciliation0, std::move(value));
}
Resolution Resolution::withOsInfo(Activation::Os value) const { return withField(&Fields::osInfo, std::move(value)); }
Resolution Resolution::withJdkVersion0(std::optional<version::Version> value) const {
  return withField(&Fields::jdkVersion0, std::move(value));
}
Resolution Resolution::withUserActivations(UserActivations value) const {
  return withField(&Fields::userActivations, std::move(value));
}
Resolution Resolution::withMapDependencies(MapDependencies value) const {
  return withField(&Fields::mapDependencies, std::move(value));
}
Resolution Resolution::withExtraProperties(std::vector<Project::Property> value) const {
  return withField(&Fields::extraProperties, std::move(value));
}
Resolution Resolution::withForceProperties(std::map<std::string, std::string> value) const {
  return withField(&Fields::forceProperties, std::move(value));
}
Resolution Resolution::withDefaultConfiguration(Configuration value) const {
  return withField(&Fields::defaultConfiguration, std::move(value));
}
Resolution Resolution::withKeepProvidedDependencies(bool value) const {
  return withField(&Fields::keepProvidedDependencies, value);
}
Resolution Resolution::withForceDepMgmtVersions(bool value) const {
  return withField(&Fields::forceDepMgmtVersions, value);
}
Resolution Resolution::withEnableDependencyOverrides(bool value) const {
  return withField(&Fields::enableDependencyOverrides, value);
}
Resolution Resolution::withBoms(std::vector<BomDependency> value) const {
  return withField(&Fields::boms, std::move(value));
}
Resolution Resolution::withDefaultVariantAttributes(VariantSelector::AttributesBased value) const {
  return withField(&Fields::defaultVariantAttributes, std::move(value));
}

// Returns a copy of the field, so a caller must cast to the exact field type. The indices follow
// the declaration order of `Fields`.
std::any Resolution::productElement(std::size_t index) const {
  const Fields& f = fields();
  switch (index) {
    case 0:
      // Hands out the plain list, not the sharing wrapper, so the cast here is to
      // `DependencyList`.
      return *f.rootDependencies.list;
    case 1:
      return f.dependencySet;
    case 2:
      return f.forceVersions0;
    case 3:
      return f.conflicts;
    case 4:
      return f.projectCache0;
    case 5:
      return f.errorCache;
    case 6:
      return f.finalDependenciesCache;
    case 7:
      return f.filter;
    case 8:
      return f.reconciliation0;
    case 9:
      return f.osInfo;
    case 10:
      return f.jdkVersion0;
    case 11:
      return f.userActivations;
    case 12:
      return f.mapDependencies;
    case 13:
      return f.extraProperties;
    case 14:
      return f.forceProperties;
    case 15:
      return f.defaultConfiguration;
    case 16:
      return f.keepProvidedDependencies;
    case 17:
      return f.forceDepMgmtVersions;
    case 18:
      return f.enableDependencyOverrides;
    case 19:
      return f.bomDependencies;
    case 20:
      return f.bomModuleVersions;
    case 21:
      return f.boms;
    case 22:
      return f.defaultVariantAttributes;
    default:
      throw std::out_of_range(std::to_string(index));
  }
}

std::string Resolution::toString() const {
  const Fields& f = fields();
  // Turned into text beforehand, one "(module,version)" per pair; version 1.0 of a module printed
  // as m gives "(m,1.0)".
  std::vector<std::string> bomModuleVersions;
  for (const auto& [module, version] : f.bomModuleVersions) {
    bomModuleVersions.push_back(std::string("(").append(module->toString()).append(",").append(version).append(")"));
  }
  // Position alone tells the fields apart in the text, so this order has to match `Fields` and
  // `productElement`.
  const std::vector<std::string> parts{
      f.rootDependencies.toString(),
      f.dependencySet.toString(),
      moduleVersionsText(f.forceVersions0),
      conflictsText(f.conflicts),
      mapText(f.projectCache0),
      mapText(f.errorCache),
      mapText(f.finalDependenciesCache),
      platform::functionText(f.filter),
      platform::functionText(f.reconciliation0),
      f.osInfo.toString(),
      platform::textOf(f.jdkVersion0),
      platform::textOf(f.userActivations),
      platform::functionText(f.mapDependencies),
      platform::textOf(f.extraProperties),
      platform::textOf(f.forceProperties),
      f.defaultConfiguration.toString(),
      platform::textOf(f.keepProvidedDependencies),
      platform::textOf(f.forceDepMgmtVersions),
      platform::textOf(f.enableDependencyOverrides),
      platform::textOf(f.bomDependencies),
      platform::textOf(bomModuleVersions),
      platform::textOf(f.boms),
      f.defaultVariantAttributes.toString(),
  };
  return platform::recordText("Resolution", parts);
}

std::size_t Resolution::hashCode() const {
  return views().hash.get([this] { return std::hash<const void*>{}(impl_.get()); });
}

// Compares the fields only; views already computed play no part. A field added to `Fields` needs a
// term here as well.
bool Resolution::operator==(const Resolution& other) const {
  // Handles on one record are equal without looking at any field.
  if (impl_ == other.impl_) return true;
  const Fields& a = fields();
  const Fields& b = other.fields();
  // The filter and the dependency mapping are compared as pointers, so two states given separately
  // built but identical functions are unequal.
  return a.rootDependencies == b.rootDependencies && a.dependencySet == b.dependencySet &&
         a.forceVersions0 == b.forceVersions0 && a.conflicts == b.conflicts && a.projectCache0 == b.projectCache0 &&
         a.errorCache == b.errorCache && a.finalDependenciesCache == b.finalDependenciesCache && a.filter == b.filter &&
         a.reconciliation0 == b.reconciliation0 && a.osInfo == b.osInfo && a.jdkVersion0 == b.jdkVersion0 &&
         a.userActivations == b.userActivations && a.mapDependencies == b.mapDependencies &&
         a.extraProperties == b.extraProperties && a.forceProperties == b.forceProperties &&
         a.defaultConfiguration == b.defaultConfiguration && a.keepProvidedDependencies == b.keepProvidedDependencies &&
         a.forceDepMgmtVersions == b.forceDepMgmtVersions &&
         a.enableDependencyOverrides == b.enableDependencyOverrides && a.bomDependencies == b.bomDependencies &&
         a.bomModuleVersions == b.bomModuleVersions && a.boms == b.boms &&
         a.defaultVariantAttributes == b.defaultVariantAttributes;
}

}  // namespace dirizada::core
