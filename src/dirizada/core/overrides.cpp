#include "dirizada/core/overrides.h"

#include <algorithm>
#include <mutex>

#include "platform/hash.h"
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
  mutable std::once_flag globalOnce;
  mutable std::optional<Overrides> global;
  mutable std::once_flag enforcedOnce;
  mutable std::optional<Overrides> enforced;

  static void keepUnlessSelf(std::optional<Overrides>& slot, Overrides view, const Overrides& self) {
    if (!view.sameInstance(self)) slot = std::move(view);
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

Overrides Overrides::of(Map entries) { return Overrides(std::make_shared<const Impl>(std::move(entries))); }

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

Overrides Overrides::add(const std::vector<Overrides>& overrides) {
  std::vector<const Map*> maps;
  const Overrides* single = nullptr;
  for (const Overrides& value : overrides) {
    if (value.isEmpty()) continue;
    single = maps.empty() ? &value : nullptr;
    maps.push_back(&value.entries());
  }
  if (maps.empty()) return empty();
  if (single != nullptr) return *single;
  // No input holds an empty entry, so neither does the merge.
  return of(DependencyManagement::addAllOf({}, maps, true));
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
  Map kept;
  for (const auto& [key, values] : impl_->entries) {
    if (accept(key, values)) kept.emplace(key, values);
  }
  if (kept.size() == impl_->entries.size()) return *this;
  return apply(kept);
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
  std::call_once(impl_->globalOnce, [this] {
    Impl::keepUnlessSelf(impl_->global, filter([](const Key&, const Values& values) { return values.global(); }),
                         *this);
  });
  return impl_->global ? *impl_->global : *this;
}

Overrides Overrides::enforceGlobalStrictVersions() const {
  std::call_once(impl_->enforcedOnce, [this] {
    Impl::keepUnlessSelf(
        impl_->enforced,
        map([](const Key& key, const Values& values) { return std::pair(key, values.withGlobal(true)); }), *this);
  });
  return impl_->enforced ? *impl_->enforced : *this;
}

const Overrides::Map& Overrides::entries() const { return impl_->entries; }

std::string Overrides::toString() const { return "Impl(" + platform::textOf(impl_->entries) + ")"; }

std::size_t Overrides::hash() const { return impl_->hash; }

bool Overrides::operator==(const Overrides& other) const {
  return impl_ == other.impl_ || impl_->entries == other.impl_->entries;
}

}  // namespace dirizada::core
