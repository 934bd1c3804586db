#include "dirizada/core/overrides.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "dirizada/containers/intern_map.h"
#include "platform/hash.h"
#include "platform/once.h"
#include "platform/record_text.h"

namespace dirizada::core {
namespace {

using Key = DependencyManagement::Key;
using Values = DependencyManagement::Values;
using Map = DependencyManagement::Map;

bool holdsDollar(const std::string& text) { return text.find('$') != std::string::npos; }

bool holdsDollar(const Key& key, const Values& values) {
  return holdsDollar(key.organization().value()) || holdsDollar(key.name().value()) ||
         holdsDollar(key.classifier().value()) || holdsDollar(key.type().value()) ||
         holdsDollar(values.config().value()) || holdsDollar(values.versionConstraint().asString()) ||
         values.minimizedExclusions().hasProperties();
}

// A value's hash is the sum of its entries' hashes, so a merge's hash follows
// from what the merge changes.
std::size_t entryHash(const Key& key, const Values& values) {
  return platform::hashCombine(static_cast<std::size_t>(key.hashCode()), static_cast<std::size_t>(values.hashCode()));
}

std::size_t hashOf(const Map& entries) {
  std::size_t total = 0;
  for (const auto& [key, values] : entries) total += entryHash(key, values);
  return total;
}

bool holdsDollar(const Map& entries) {
  return std::any_of(entries.begin(), entries.end(),
                     [](const auto& entry) { return holdsDollar(entry.first, entry.second); });
}

// The entries by their keys' hashes, open addressing over a table at least
// twice their number: values are looked up for every dependency they reach,
// far more often than built, and a key's hash is kept with it.
class EntryIndex {
 public:
  explicit EntryIndex(const Map& entries) {
    if (entries.empty()) return;
    while ((std::size_t{1} << bits_) < 2 * entries.size()) ++bits_;
    slots_.assign(std::size_t{1} << bits_, nullptr);
    for (const auto& entry : entries) {
      std::size_t slot = firstSlot(entry.first);
      while (slots_[slot] != nullptr) slot = nextSlot(slot);
      slots_[slot] = &entry;
    }
  }

  const Map::value_type* find(const Key& key) const {
    if (slots_.empty()) return nullptr;
    for (std::size_t slot = firstSlot(key);; slot = nextSlot(slot)) {
      const Map::value_type* entry = slots_[slot];
      if (entry == nullptr || entry->first == key) return entry;
    }
  }

 private:
  std::size_t firstSlot(const Key& key) const {
    const auto hash = static_cast<std::uint32_t>(key.hashCode());
    return static_cast<std::size_t>((hash * 0x9E3779B97F4A7C15ull) >> (64 - bits_));
  }
  std::size_t nextSlot(std::size_t slot) const { return (slot + 1) & (slots_.size() - 1); }

  unsigned bits_ = 1;
  std::vector<const Map::value_type*> slots_;
};

// What merging a right value into a left one changes: the entries only the
// right one has, and the left entries it completes with their completed
// values, both in key order. Most merges change a few entries of a large
// management, or none, and the merge is often interned already: it is found
// or built from these without merging the two maps again.
struct MergeChanges {
  std::vector<const Map::value_type*> added;
  std::vector<std::pair<const Map::value_type*, Values>> completed;

  MergeChanges(const EntryIndex& left, const Map& right) {
    for (const auto& entry : right) {
      const Map::value_type* found = left.find(entry.first);
      if (found == nullptr) {
        added.push_back(&entry);
        continue;
      }
      Values completedValues = found->second.orElse(entry.second);
      if (!(completedValues == found->second)) completed.emplace_back(found, std::move(completedValues));
    }
  }

  bool none() const { return added.empty() && completed.empty(); }

  std::size_t hashFrom(std::size_t leftHash) const {
    std::size_t hash = leftHash;
    for (const auto* entry : added) hash += entryHash(entry->first, entry->second);
    for (const auto& [entry, values] : completed) {
      hash += entryHash(entry->first, values) - entryHash(entry->first, entry->second);
    }
    return hash;
  }

  bool holdDollar() const {
    return std::any_of(added.begin(), added.end(),
                       [](const auto* entry) { return holdsDollar(entry->first, entry->second); }) ||
           std::any_of(completed.begin(), completed.end(),
                       [](const auto& change) { return holdsDollar(change.first->first, change.second); });
  }

  // Whether `live` holds exactly `left` with these changes. Each live entry
  // must be the next left entry (completed or not) or the next added one.
  bool giveFrom(const Map& left, const Map& live) const {
    if (live.size() != left.size() + added.size()) return false;
    auto nextLeft = left.begin();
    auto nextAdded = added.begin();
    auto nextCompleted = completed.begin();
    for (const auto& [key, values] : live) {
      if (nextLeft != left.end() && key == nextLeft->first) {
        const Values* expected = &nextLeft->second;
        if (nextCompleted != completed.end() && nextCompleted->first == &*nextLeft) {
          expected = &nextCompleted->second;
          ++nextCompleted;
        }
        if (!(values == *expected)) return false;
        ++nextLeft;
      } else if (nextAdded != added.end() && key == (*nextAdded)->first && values == (*nextAdded)->second) {
        ++nextAdded;
      } else {
        return false;
      }
    }
    return true;
  }

  Map appliedTo(const Map& left) const {
    Map merged = left;
    for (const auto& [entry, values] : completed) merged.find(entry->first)->second = values;
    for (const auto* entry : added) merged.insert(*entry);
    return merged;
  }
};

}  // namespace

struct Overrides::Impl {
  explicit Impl(Map entries)
      : entries(std::move(entries)),
        index(this->entries),
        hash(hashOf(this->entries)),
        hasProperties(holdsDollar(this->entries)) {}
  Impl(Map entries, std::size_t hash, bool hasProperties)
      : entries(std::move(entries)), index(this->entries), hash(hash), hasProperties(hasProperties) {}

  const Map entries;
  const EntryIndex index;
  // Asked for on every dependency built, so kept from the start.
  const std::size_t hash;
  const bool hasProperties;
  // Views that build other overrides, computed on first request. A view
  // equal to this value is kept as "none": holding itself would leak it.
  mutable platform::OnceFlag globalOnce;
  mutable std::optional<Overrides> global;
  mutable platform::OnceFlag enforcedOnce;
  mutable std::optional<Overrides> enforced;
  mutable platform::OnceFlag inheritedOnce;
  mutable std::optional<Overrides> inherited;
  mutable platform::OnceFlag configurationsOnce;
  mutable std::vector<Configuration> configurations;
  // The merges with this value on the left, by the right one's identity: a
  // resolution merges the same few overrides again for every dependency it
  // passes them to. The right one is held weakly, and an entry whose right
  // one is gone is never used (its address may be taken again). A merge
  // equal to this value is kept as "none", as the views are.
  struct Merge {
    std::weak_ptr<const Impl> right;
    std::optional<Overrides> merged;
  };
  mutable std::mutex mergesMutex;
  mutable std::unordered_map<const Impl*, Merge> merges;
  mutable std::size_t sweepAt = kFirstSweep;
  static constexpr std::size_t kFirstSweep = 16;
  // The filtered views of this value, by the entries they keep (in map
  // order): a resolution filters a project's management by the same few
  // configurations for every dependency that selects a part of it, and a
  // view kept alive keeps its own views and merges.
  mutable std::mutex filtersMutex;
  mutable std::map<std::vector<bool>, Overrides> filters;
  static constexpr std::size_t kMaxFilters = 16;

  static void keepUnlessSelf(std::optional<Overrides>& slot, Overrides view, const Overrides& self) {
    if (!view.sameInstance(self)) slot = std::move(view);
  }

  // This value completed by `right`; none when `right` changes nothing.
  std::optional<Overrides> mergedWith(const Impl& right) const {
    const MergeChanges changes(index, right.entries);
    if (changes.none()) return std::nullopt;
    const std::size_t mergedHash = changes.hashFrom(hash);
    return Overrides(instances().findOrAdd(
        mergedHash, [&](const Impl& candidate) { return changes.giveFrom(entries, candidate.entries); },
        [&] {
          Map merged = changes.appliedTo(entries);
          // Unchanged entries of a value without "$" hold none.
          const bool mergedHasProperties = hasProperties ? holdsDollar(merged) : changes.holdDollar();
          return std::make_shared<const Impl>(std::move(merged), mergedHash, mergedHasProperties);
        }));
  }

  // Equal overrides are one instance, so the merges above, and the interned
  // dependencies carrying overrides, meet the same instances again.
  bool operator==(const Impl& other) const { return hash == other.hash && entries == other.entries; }
  struct Hash {
    std::size_t operator()(const Impl& impl) const { return impl.hash; }
  };
  static containers::InternMap<Impl, Hash>& instances() {
    // Never destroyed: overrides held by other statics may be released after it.
    static auto* instances = new containers::InternMap<Impl, Hash>();
    return *instances;
  }
};

Overrides Overrides::of(Map entries) {
  return Overrides(containers::cacheMethod(Impl::instances(), std::make_shared<const Impl>(std::move(entries))));
}

const Overrides& Overrides::empty() {
  static const Overrides empty = of({});
  return empty;
}

Overrides Overrides::apply(Map entries) {
  std::erase_if(entries, [](const auto& entry) { return entry.second.isEmpty(); });
  if (entries.empty()) return empty();
  return of(std::move(entries));
}

// Merging map by map gives what merging all at once does: each map only
// completes the entries the maps before it left.
Overrides Overrides::add(const std::vector<Overrides>& overrides) {
  Overrides merged = empty();
  for (const Overrides& value : overrides) merged = add(merged, value);
  return merged;
}

Overrides Overrides::add(const Overrides& first, const Overrides& second) {
  if (second.isEmpty()) return first;
  if (first.isEmpty()) return second;
  return first.mergedWith(second);
}

// A merge completes each entry of the earlier value by the later one's.
const Overrides::Values* Overrides::getAdded(const Values* first, const Values* second,
                                             std::optional<Values>& completed) {
  if (first != nullptr && second != nullptr) return &completed.emplace(first->orElse(*second));
  return first != nullptr ? first : second;
}

Overrides Overrides::mergedWith(const Overrides& right) const {
  const Impl& left = *impl_;
  {
    std::lock_guard lock(left.mergesMutex);
    if (const auto found = left.merges.find(right.impl_.get());
        found != left.merges.end() && !found->second.right.expired()) {
      return found->second.merged.value_or(*this);
    }
  }
  // No input holds an empty entry, so neither does the merge.
  std::optional<Overrides> merged = left.mergedWith(*right.impl_);
  std::lock_guard lock(left.mergesMutex);
  if (left.merges.size() >= left.sweepAt) {
    std::erase_if(left.merges, [](const auto& entry) { return entry.second.right.expired(); });
    left.sweepAt = std::max(Impl::kFirstSweep, 2 * left.merges.size());
  }
  // A merge another thread stored meanwhile stays, so both get one instance.
  const auto [slot, added] = left.merges.try_emplace(right.impl_.get(), Impl::Merge{right.impl_, merged});
  if (!added && slot->second.right.expired()) slot->second = Impl::Merge{right.impl_, std::move(merged)};
  return slot->second.merged.value_or(*this);
}

const Overrides::Values* Overrides::get(const Key& key) const {
  const Map::value_type* found = impl_->index.find(key);
  return found != nullptr ? &found->second : nullptr;
}
bool Overrides::contains(const Key& key) const { return impl_->index.find(key) != nullptr; }

// Empty entries are never stored, so "every entry empty" means "no entries".
bool Overrides::isEmpty() const { return impl_->entries.empty(); }

Overrides Overrides::filter(const std::function<bool(const Key&, const Values&)>& accept) const {
  // Most filters keep every entry: the mask starts at the first one dropped.
  std::vector<bool> accepted;
  std::size_t seen = 0;
  for (const auto& [key, values] : impl_->entries) {
    const bool kept = accept(key, values);
    if (!kept && accepted.empty()) accepted.assign(seen, true);
    if (!kept || !accepted.empty()) accepted.push_back(kept);
    ++seen;
  }
  if (accepted.empty()) return *this;
  {
    std::lock_guard lock(impl_->filtersMutex);
    if (const auto found = impl_->filters.find(accepted); found != impl_->filters.end()) return found->second;
  }
  Map kept;
  auto keep = accepted.begin();
  for (const auto& entry : impl_->entries) {
    if (*keep++) kept.insert(kept.end(), entry);
  }
  Overrides filtered = apply(std::move(kept));
  std::lock_guard lock(impl_->filtersMutex);
  if (impl_->filters.size() < Impl::kMaxFilters) impl_->filters.try_emplace(std::move(accepted), filtered);
  return filtered;
}

Overrides Overrides::map(const std::function<std::pair<Key, Values>(const Key&, const Values&)>& f) const {
  Map mapped;
  bool changed = false;
  for (const auto& [key, values] : impl_->entries) {
    std::pair<Key, Values> result = f(key, values);
    if (!changed) changed = !(result.first == key) || !(result.second == values);
    // Keys mostly map to themselves, so each goes in after the ones before.
    mapped.insert_or_assign(mapped.end(), std::move(result.first), std::move(result.second));
  }
  if (!changed) return *this;
  return apply(std::move(mapped));
}

Overrides Overrides::mapMap(const std::function<std::optional<Map>(const Map&)>& f) const {
  std::optional<Map> replaced = f(impl_->entries);
  if (!replaced) return *this;
  return apply(std::move(*replaced));
}

const std::vector<Configuration>& Overrides::configurations() const {
  platform::callOnce(impl_->configurationsOnce, [this] {
    for (const auto& [key, values] : impl_->entries) {
      const Configuration& config = values.config();
      if (config.nonEmpty() && std::find(impl_->configurations.begin(), impl_->configurations.end(), config) ==
                                   impl_->configurations.end()) {
        impl_->configurations.push_back(config);
      }
    }
  });
  return impl_->configurations;
}

bool Overrides::hasProperties() const { return impl_->hasProperties; }

// One map merged alone is itself.
Overrides::Map Overrides::flatten() const { return entries(); }

const Overrides& Overrides::global() const {
  platform::callOnce(impl_->globalOnce, [this] {
    Impl::keepUnlessSelf(impl_->global, filter([](const Key&, const Values& values) { return values.global(); }),
                         *this);
  });
  return impl_->global ? *impl_->global : *this;
}

Overrides Overrides::enforceGlobalStrictVersions() const {
  platform::callOnce(impl_->enforcedOnce, [this] {
    Impl::keepUnlessSelf(
        impl_->enforced,
        map([](const Key& key, const Values& values) { return std::pair(key, values.withGlobal(true)); }), *this);
  });
  return impl_->enforced ? *impl_->enforced : *this;
}

Overrides::Values Overrides::inherited(const Values& values) {
  if (values.config().isEmpty() && !values.optional()) return values;
  return Values(Configuration::empty, values.versionConstraint(), values.minimizedExclusions(), false, false);
}

Overrides Overrides::asInherited() const {
  platform::callOnce(impl_->inheritedOnce, [this] {
    Impl::keepUnlessSelf(impl_->inherited,
                         map([](const Key& key, const Values& values) { return std::pair(key, inherited(values)); }),
                         *this);
  });
  return impl_->inherited ? *impl_->inherited : *this;
}

const Overrides::Map& Overrides::entries() const { return impl_->entries; }

std::string Overrides::toString() const { return "Impl(" + platform::textOf(impl_->entries) + ")"; }

std::size_t Overrides::hash() const { return impl_->hash; }

// Interned: equal overrides are one instance.
bool Overrides::operator==(const Overrides& other) const { return impl_ == other.impl_; }

}  // namespace dirizada::core
