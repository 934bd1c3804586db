#include "dirizada/core/resolution_dependency_management.h"

#include <algorithm>
#include <map>
#include <string>
#include <unordered_set>

#include "dirizada/core/dependency.h"
#include "dirizada/core/module.h"

namespace dirizada::core {

using Key = DependencyManagement::Key;
using Values = DependencyManagement::Values;
using version::VersionConstraint;

namespace {

// The keys of `used` whose managed version the project's entries contradict:
// an entry it uses states another version for the key, which the inherited
// overrides leave unsettled.
std::vector<const Key*> versionsStatedOtherwise(const std::vector<DraftEntry>& entries,
                                                const ConfigurationUsed& configurationUsed, const Overrides& settled,
                                                const Overrides& used) {
  std::vector<const Key*> keys;
  for (const auto& [variant, draft] : entries) {
    const std::string& stated = draft.versionConstraint().asString();
    if (stated.empty()) continue;
    const Key& key = draft.from().depManagementKey();
    const Values* managed = used.get(key);
    if (managed == nullptr || managed->versionConstraint().asString() == stated || settled.contains(key)) continue;
    if (!variant.isEmpty()) {
      const Configuration* configuration = variant.configuration();
      if (configuration == nullptr || !configurationUsed(*configuration)) continue;
    }
    keys.push_back(&key);
  }
  return keys;
}

// The own management as the project's dependencies inherit it: no scope, not
// optional, and no version where the project itself states a different one
// for the key (unless managed versions are forced).
Overrides passedDown(const Overrides& ownManagement, bool force, const ConfigurationUsed& configurationUsed,
                     const std::vector<DraftEntry>& entries, const Overrides& settled) {
  // A management names a few scopes over many entries: each is asked about
  // once, and where all are used, as mostly, every entry is kept; the answers
  // are listed only from the first scope not used.
  const std::vector<Configuration>& configurations = ownManagement.configurations();
  std::vector<bool> usedConfigurations;
  for (std::size_t at = 0; at < configurations.size(); ++at) {
    const bool used = configurationUsed(configurations[at]);
    if (!used && usedConfigurations.empty()) usedConfigurations.assign(at, true);
    if (!used || !usedConfigurations.empty()) usedConfigurations.push_back(used);
  }
  const bool allUsed = usedConfigurations.empty();
  const Overrides used = allUsed ? ownManagement : ownManagement.filter([&](const Key&, const Values& values) {
    const Configuration& config = values.config();
    if (config.isEmpty()) return true;
    const auto at = std::find(configurations.begin(), configurations.end(), config) - configurations.begin();
    return static_cast<bool>(usedConfigurations[static_cast<std::size_t>(at)]);
  });
  const std::vector<const Key*> statedOtherwise =
      force ? std::vector<const Key*>{} : versionsStatedOtherwise(entries, configurationUsed, settled, used);
  // Mostly no version is stated otherwise: then every project of the same
  // management passes down the one instance kept with it.
  if (statedOtherwise.empty()) return used.asInherited();
  return used.map([&](const Key& key, const Values& values) {
    const bool stated = std::any_of(statedOtherwise.begin(), statedOtherwise.end(),
                                    [&](const Key* statedKey) { return *statedKey == key; });
    if (!stated || values.versionConstraint().asString().empty()) return std::pair(key, Overrides::inherited(values));
    return std::pair(
        key, Values(Configuration::empty, VersionConstraint::empty(), values.minimizedExclusions(), false, false));
  });
}

}  // namespace

std::vector<DraftEntry> depsWithDependencyManagement0(const std::vector<Project::Entry>& entries,
                                                      const PropertyDictionary& properties,
                                                      const std::optional<Overrides>& inheritedOverrides,
                                                      const Overrides& ownManagement, bool forceDepMgmtVersions,
                                                      const ConfigurationUsed& configurationUsed) {
  std::vector<DraftEntry> result;
  result.reserve(entries.size());
  ExpandedVersions versions(properties);
  for (const auto& [variant, dependency] : entries) {
    withPropertiesDraft(result.emplace_back(variant, Dependency::Draft(dependency)), versions);
  }
  std::optional<Overrides> inherited;
  if (inheritedOverrides) inherited = withProperties(*inheritedOverrides, properties);
  const Overrides own = withProperties(ownManagement, properties);

  // The combined management is only read, one key per entry: the two are
  // looked up instead of merged. What is passed down is shared by all
  // entries and only needed by some, so it is made on first use.
  const Overrides& inheritedOrNone = inherited ? *inherited : Overrides::empty();
  std::optional<std::optional<Overrides>> dictForOverrides;
  const auto toPassDown = [&]() -> const std::optional<Overrides>& {
    if (!dictForOverrides) {
      dictForOverrides.emplace();
      if (inheritedOverrides) {
        dictForOverrides->emplace(
            Overrides::add(*inheritedOverrides,
                           passedDown(own, forceDepMgmtVersions, configurationUsed, result, *inheritedOverrides)));
      }
    }
    return *dictForOverrides;
  };

  // Each step changes a field none of the others reads, so all of them
  // read the fields as substitution left them.
  for (auto& [variant, draft] : result) {
    const Key& key = draft.from().depManagementKey();
    const Values* inheritedManaged = inheritedOrNone.get(key);
    const Values* ownManaged = own.get(key);
    std::optional<Values> completed;
    if (const Values* managed = Overrides::getAdded(inheritedManaged, ownManaged, completed)) {
      const version::VersionConstraint& stated = draft.versionConstraint();
      const bool takeVersion =
          forceDepMgmtVersions || !inherited || stated.asString().empty() || inheritedManaged != nullptr;
      if (!managed->versionConstraint().asString().empty() && takeVersion &&
          !(managed->versionConstraint() == stated)) {
        draft.edit().versionConstraint = managed->versionConstraint();
      }
      if (!(managed->minimizedExclusions() == MinimizedExclusions::zero())) {
        const MinimizedExclusions& declared = draft.minimizedExclusions();
        MinimizedExclusions joined = managed->minimizedExclusions().join(declared);
        if (!(joined == declared)) draft.edit().minimizedExclusions = std::move(joined);
      }
    }
    if (ownManaged != nullptr) {
      if (ownManaged->config().nonEmpty() && variant.isEmpty()) variant = Variant::Configuration{ownManaged->config()};
      if (ownManaged->optional() && !draft.optional()) draft.edit().optional = true;
    }
    if (const auto& down = toPassDown(); down && down->nonEmpty()) {
      const Overrides& declared = draft.overrides();
      Overrides overrides = Overrides::add(*down, declared);
      if (!(overrides == declared)) draft.edit().overrides = std::move(overrides);
    }
  }
  return result;
}

std::vector<DraftEntry> withExclusions0(std::vector<DraftEntry> entries,
                                        const std::set<MinimizedExclusions::Pair>& exclusions) {
  // Excluding nothing keeps every entry and joins nothing to its exclusions.
  if (exclusions.empty()) return entries;
  const MinimizedExclusions excluded = MinimizedExclusions::apply(exclusions);
  // The kept entries move up in place.
  std::size_t kept = 0;
  for (std::size_t at = 0; at < entries.size(); ++at) {
    Dependency::Draft& draft = entries[at].second;
    const Module& module = *draft.module();
    if (!excluded.apply(module.organization(), module.name())) continue;
    MinimizedExclusions joined = draft.minimizedExclusions().join(excluded);
    if (!(joined == draft.minimizedExclusions())) draft.edit().minimizedExclusions = std::move(joined);
    if (kept != at) entries[kept] = std::move(entries[at]);
    ++kept;
  }
  entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(kept), entries.end());
  return entries;
}

std::vector<Project::Entry> addDependencies(const std::vector<std::vector<Project::Entry>>& lists) {
  // No later list can take a key from a single one.
  if (lists.size() == 1) return lists.front();
  std::unordered_set<Key> later;
  std::vector<Project::Entry> merged;
  for (auto list = lists.rbegin(); list != lists.rend(); ++list) {
    const std::size_t start = merged.size();
    for (const auto& entry : *list) {
      if (!later.contains(entry.second->depManagementKey())) merged.push_back(entry);
    }
    for (std::size_t i = start; i < merged.size(); ++i) later.insert(merged[i].second->depManagementKey());
  }
  return merged;
}

}  // namespace dirizada::core
