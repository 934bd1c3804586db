#include "dirizada/core/overrides.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "dirizada/util/intern_map.h"
#include "platform/hash.h"
#include "platform/once.h"
#include "platform/record_text.h"

namespace dirizada::core {
namespace {

bool holdsDollar(const std::string& text) { return text.find('$') != std::string::npos; }

}  // namespace

struct Overrides::Impl {
  explicit Impl(Map entries)
      : entries(std::move(entries)), hash(computeHash()), hasProperties(computeHasProperties()) {}

  const Map entries;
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
  // The merges with this value on the left, by the right one's identity: a
  // resolution merges the same few overrides again for every dependency it
  // passes them to. The right one is held weakly, and an entry whose right
  // one is gone is never used (its address may be taken again).
  struct Merge {
    std::weak_ptr<const Impl> right;
    Overrides merged;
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

  // Equal overrides are one instance, so the merges above, and the interned
  // dependencies carrying overrides, meet the same instances again.
  bool operator==(const Impl& other) const { return hash == other.hash && entries == other.entries; }
  struct Hash {
    std::size_t operator()(const Impl& impl) const { return impl.hash; }
  };
  static util::InternMap<Impl, Hash>& instances() {
    // Never destroyed: overrides held by other statics may be released after it.
    static auto* instances = new util::InternMap<Impl, Hash>();
    return *instances;
  }

 private:
  std::size_t computeHash() const {
    std::size_t total = 0;
    for (const auto& [key, values] : entries) {
      total +=
          platform::hashCombine(static_cast<std::size_t>(key.hashCode()), static_cast<std::size_t>(values.hashCode()));
    }
    return total;
  }

  bool computeHasProperties() const {
    return std::any_of(entries.begin(), entries.end(), [](const auto& entry) {
      const auto& [key, values] = entry;
      return holdsDollar(key.organization().value()) || holdsDollar(key.name().value()) ||
             holdsDollar(key.classifier().value()) || holdsDollar(key.type().value()) ||
             holdsDollar(values.config().value()) || holdsDollar(values.versionConstraint().asString()) ||
             values.minimizedExclusions().hasProperties();
    });
  }
};

Overrides Overrides::of(Map entries) {
  return Overrides(util::cacheMethod(Impl::instances(), std::make_shared<const Impl>(std::move(entries))));
}

const Overrides& Overrides::empty() {
  static const Overrides empty = of({});
  return empty;
}

Overrides Overrides::apply(const Map& entries) {
  Map kept;
  for (const auto& [key, values] : entries) {
    if (!values.isEmpty()) kept.emplace(key, values);
  }
  if (kept.empty()) return empty();
  return of(std::move(kept));
}

// Merging map by map gives what merging all at once does: each map only
// completes the entries the maps before it left.
Overrides Overrides::add(const std::vector<Overrides>& overrides) {
  const Overrides* merged = nullptr;
  std::optional<Overrides> partial;
  for (const Overrides& value : overrides) {
    if (value.isEmpty()) continue;
    if (merged == nullptr) {
      merged = &value;
      continue;
    }
    partial = merged->mergedWith(value);
    merged = &*partial;
  }
  return merged != nullptr ? *merged : empty();
}

Overrides Overrides::mergedWith(const Overrides& right) const {
  const Impl& left = *impl_;
  {
    std::lock_guard lock(left.mergesMutex);
    if (const auto found = left.merges.find(right.impl_.get());
        found != left.merges.end() && !found->second.right.expired()) {
      return found->second.merged;
    }
  }
  // No input holds an empty entry, so neither does the merge.
  Overrides merged = of(DependencyManagement::addAllOf({}, {&left.entries, &right.impl_->entries}, true));
  std::lock_guard lock(left.mergesMutex);
  if (left.merges.size() >= left.sweepAt) {
    std::erase_if(left.merges, [](const auto& entry) { return entry.second.right.expired(); });
    left.sweepAt = std::max(Impl::kFirstSweep, 2 * left.merges.size());
  }
  // A merge another thread stored meanwhile stays, so both get one instance.
  const auto [slot, added] = left.merges.try_emplace(right.impl_.get(), Impl::Merge{right.impl_, merged});
  if (!added && slot->second.right.expired()) slot->second = Impl::Merge{right.impl_, std::move(merged)};
  return slot->second.merged;
}

std::optional<Overrides::Values> Overrides::get(const Key& key) const {
  auto found = impl_->entries.find(key);
  if (found == impl_->entries.end()) return std::nullopt;
  return found->second;
}

bool Overrides::contains(const Key& key) const { return impl_->entries.count(key) != 0; }

// Empty entries are never stored, so "every entry empty" means "no entries".
bool Overrides::isEmpty() const { return impl_->entries.empty(); }

Overrides Overrides::filter(const std::function<bool(const Key&, const Values&)>& accept) const {
  std::vector<bool> accepted;
  accepted.reserve(impl_->entries.size());
  for (const auto& [key, values] : impl_->entries) accepted.push_back(accept(key, values));
  if (std::find(accepted.begin(), accepted.end(), false) == accepted.end()) return *this;
  {
    std::lock_guard lock(impl_->filtersMutex);
    if (const auto found = impl_->filters.find(accepted); found != impl_->filters.end()) return found->second;
  }
  Map kept;
  auto keep = accepted.begin();
  for (const auto& entry : impl_->entries) {
    if (*keep++) kept.insert(kept.end(), entry);
  }
  Overrides filtered = apply(kept);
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
    mapped.insert_or_assign(std::move(result.first), std::move(result.second));
  }
  if (!changed) return *this;
  return apply(mapped);
}

Overrides Overrides::mapMap(const std::function<std::optional<Map>(const Map&)>& f) const {
  std::optional<Map> replaced = f(impl_->entries);
  if (!replaced) return *this;
  return apply(*replaced);
}

bool Overrides::hasProperties() const { return impl_->hasProperties; }

// One map merged alone is itself.
Overrides::Map Overrides::flatten() const { return entries(); }

Overrides Overrides::global() const {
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
