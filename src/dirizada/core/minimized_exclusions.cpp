/*
 * Stores a set of exclusions as immutable shared data and answers whether a module passes them.
 * `classify` sorts each pair into one of three buckets, or signals that everything is excluded.
 * `plus` may stack a small layer of new entries on an existing value, and lookups then walk the
 * chain from the newest layer to the oldest. When `join` and `map` build a new value, it is a
 * single flat layer again. Layers never repeat an entry of those below them; sizes, hashes and
 * equality depend on that.
 */
#include "dirizada/core/minimized_exclusions.h"

#include <algorithm>

#include "platform/hash.h"
#include "platform/record_text.h"
#include "platform/text.h"

namespace dirizada::core {

namespace {

// Three separate sets, since each is matched differently: by organization alone, by name alone, or
// by both. The defaulted comparison calls two values equal only when all three sets match.
struct Buckets {
  std::set<Organization> byOrg;
  std::set<ModuleName> byModule;
  std::set<MinimizedExclusions::Pair> specific;

  bool empty() const { return byOrg.empty() && byModule.empty() && specific.empty(); }
  std::size_t size() const { return byOrg.size() + byModule.size() + specific.size(); }
  bool operator==(const Buckets&) const = default;
};

bool holdsDollar(const std::string& text) { return text.find('$') != std::string::npos; }

}  // namespace

// The immutable state behind a handle. Only the specific kind has entries or a base; the other two
// are built with empty buckets and no base, so code that walks the layers needs no special case
// for them. A base is itself specific, because `plus` deals with the other kinds first.
struct MinimizedExclusions::Data {
  enum class Kind { ExcludeNone, ExcludeAll, ExcludeSpecific };

  /// `own` holds none of the entries of `base`, so that sizes and hash
  /// sums add up and a value's entries are those of its layers together.
  Data(Kind kind, std::shared_ptr<const Data> base, Buckets own)
      : kind(kind),
        base(std::move(base)),
        own(std::move(own)),
        layers(this->base ? this->base->layers + 1 : 1),
        size(static_cast<std::int32_t>(this->own.size()) + (this->base ? this->base->size : 0)),
        sums(computeSums()),
        hash(computeHash()),
        hasProperties(computeHasProperties()) {}

  // Does not check that `buckets` and `base` are disjoint; `plus` removes the overlap before it
  // passes a base.
  static std::shared_ptr<const Data> makeSpecific(Buckets buckets, std::shared_ptr<const Data> base = nullptr) {
    return std::make_shared<const Data>(Kind::ExcludeSpecific, std::move(base), std::move(buckets));
  }

  /// Calls `f` with the buckets of each layer, this value's own first.
  template <class F>
  void forEachLayer(F&& f) const {
    for (const Data* layer = this; layer != nullptr; layer = layer->base.get()) f(layer->own);
  }

  /// Whether a layer holds the entry in the bucket of `Member`'s type.
  template <class Member, class Bucket>
  bool holds(const Member& entry, std::set<Member> Bucket::*bucket) const {
    for (const Data* layer = this; layer != nullptr; layer = layer->base.get()) {
      if ((layer->own.*bucket).count(entry) > 0) return true;
    }
    return false;
  }

  /// All entries in one set of buckets: the own buckets themselves for a
  /// value of one layer, else the layers copied into `scratch`.
  const Buckets& whole(Buckets& scratch) const {
    // The result refers either to this object or to `scratch`, so both must outlive its use.
    // `scratch` has to come in empty, as the layers are added to what it holds.
    if (!base) return own;
    forEachLayer([&scratch](const Buckets& layer) {
      scratch.byOrg.insert(layer.byOrg.begin(), layer.byOrg.end());
      scratch.byModule.insert(layer.byModule.begin(), layer.byModule.end());
      scratch.specific.insert(layer.specific.begin(), layer.specific.end());
    });
    return scratch;
  }

  // Members are initialized in the order declared here, and later ones read earlier ones:
  // `layers`, `size` and `sums` need `base` and `own`, and `hash` needs `sums`. Moving a field
  // above one it reads would make it use an uninitialized value.
  const Kind kind;
  const std::shared_ptr<const Data> base;
  const Buckets own;
  const std::int32_t layers;
  const std::int32_t size;
  // The hash is a sum per bucket, so a layer adds its own to its base's.
  struct Sums {
    std::size_t orgs = 0;
    std::size_t names = 0;
    std::size_t pairs = 0;
  };
  // Kept uncombined because `hash` mixes the three totals and cannot be extended, while a new
  // layer can go on adding to these.
  const Sums sums;
  // Both are asked for on every dependency built, so they are kept from the start.
  const std::size_t hash;
  const bool hasProperties;

 private:
  Sums computeSums() const {
    // Addition makes the totals independent of order and layering: a flat value of a and b, and a
    // layer b on a base a, both reach h(a) + h(b). Equal values therefore hash alike however they
    // were built. An entry held in two layers would be counted twice.
    Sums sums = base ? base->sums : Sums{};
    for (const Organization& organization : own.byOrg) sums.orgs += std::hash<Organization>{}(organization);
    for (const ModuleName& name : own.byModule) sums.names += std::hash<ModuleName>{}(name);
    for (const auto& [organization, name] : own.specific) {
      sums.pairs += platform::hashCombine(std::hash<Organization>{}(organization), std::hash<ModuleName>{}(name));
    }
    return sums;
  }

  std::size_t computeHash() const {
    // The two kinds without entries hash a fixed text instead, since their sums are all zero and
    // would coincide.
    switch (kind) {
      case Kind::ExcludeNone:
        return static_cast<std::size_t>(platform::javaHashCode("ExcludeNone"));
      case Kind::ExcludeAll:
        return static_cast<std::size_t>(platform::javaHashCode("ExcludeAll"));
      case Kind::ExcludeSpecific:
        break;
    }
    return platform::hashCombine(platform::hashCombine(sums.orgs, sums.names), sums.pairs);
  }

  bool computeHasProperties() const {
    // The base already keeps its answer, so only the entries of this layer are scanned.
    return (base && base->hasProperties) ||
           std::any_of(own.byOrg.begin(), own.byOrg.end(), [](const auto& o) { return holdsDollar(o.value()); }) ||
           std::any_of(own.byModule.begin(), own.byModule.end(),
                       [](const auto& n) { return holdsDollar(n.value()); }) ||
           std::any_of(own.specific.begin(), own.specific.end(), [](const auto& pair) {
             return holdsDollar(pair.first.value()) || holdsDollar(pair.second.value());
           });
  }
};

namespace {

// std::includes needs both ranges sorted the same way, which two sets of one type guarantee.
template <class T>
bool isSubset(const std::set<T>& part, const std::set<T>& whole) {
  return std::includes(whole.begin(), whole.end(), part.begin(), part.end());
}

/// Puts the pair in its bucket; false for ("*", "*"), which excludes everything.
bool classify(const MinimizedExclusions::Pair& pair, Buckets& into) {
  // The pair ("*", "log") goes to `byModule` as log, ("org", "*") to `byOrg` as org, and ("org",
  // "log") stays a pair. On false, `into` still holds what earlier pairs put there; the callers
  // discard it and return `one`.
  const auto& [organization, name] = pair;
  const bool anyOrganization = organization == Exclusions::allOrganizations;
  const bool anyName = name == Exclusions::allNames;
  if (anyOrganization && anyName) return false;
  if (anyOrganization) {
    into.byModule.insert(name);
  } else if (anyName) {
    into.byOrg.insert(organization);
  } else {
    into.specific.insert(pair);
  }
  return true;
}

/// A value extends at most this many others: each layer costs every lookup
/// one more step. Descriptors need three (theirs, a configuration's, a
/// dependency's own).
constexpr std::int32_t kMostLayers = 4;

}  // namespace

// The one value of its kind: copies share this data pointer, and `operator==` relies on that to
// compare without looking at entries.
const MinimizedExclusions& MinimizedExclusions::zero() {
  static const MinimizedExclusions zero(std::make_shared<const Data>(Data::Kind::ExcludeNone, nullptr, Buckets{}));
  return zero;
}

const MinimizedExclusions& MinimizedExclusions::one() {
  static const MinimizedExclusions one(std::make_shared<const Data>(Data::Kind::ExcludeAll, nullptr, Buckets{}));
  return one;
}

MinimizedExclusions MinimizedExclusions::apply(const std::set<Pair>& exclusions) {
  if (exclusions.empty()) return zero();
  Buckets buckets;
  for (const Pair& pair : exclusions) {
    if (!classify(pair, buckets)) return one();
  }
  return MinimizedExclusions(Data::makeSpecific(std::move(buckets)));
}

bool MinimizedExclusions::apply(const Organization& organization, const ModuleName& name) const {
  switch (data_->kind) {
    case Data::Kind::ExcludeNone:
      return true;
    case Data::Kind::ExcludeAll:
      return false;
    case Data::Kind::ExcludeSpecific:
      break;
  }
  bool anySpecific = false;
  // A hit on the name or the organization in any layer settles the answer at once. The pair test
  // waits until every layer has been passed, and is needed only if one of them holds pairs.
  for (const Data* layer = data_.get(); layer != nullptr; layer = layer->base.get()) {
    if (layer->own.byModule.count(name) > 0 || layer->own.byOrg.count(organization) > 0) return false;
    anySpecific = anySpecific || !layer->own.specific.empty();
  }
  // Every module looked up would otherwise copy its two texts into a pair.
  return !anySpecific || !data_->holds(Pair(organization, name), &Buckets::specific);
}

MinimizedExclusions MinimizedExclusions::join(const MinimizedExclusions& other) const {
  // Nothing is neutral and everything absorbs, so these cases return an existing handle and build
  // no data. Past them both sides are specific.
  if (data_->kind == Data::Kind::ExcludeNone) return other;
  if (data_->kind == Data::Kind::ExcludeAll || other.data_->kind == Data::Kind::ExcludeNone) return *this;
  if (other.data_->kind == Data::Kind::ExcludeAll) return other;
  Buckets mineScratch;
  Buckets theirsScratch;
  const Buckets& mine = data_->whole(mineScratch);
  const Buckets& theirs = other.data_->whole(theirsScratch);
  Buckets joined;
  joined.byOrg = mine.byOrg;
  joined.byOrg.insert(theirs.byOrg.begin(), theirs.byOrg.end());
  joined.byModule = mine.byModule;
  joined.byModule.insert(theirs.byModule.begin(), theirs.byModule.end());
  // A pair is dropped only when the other side's buckets cover it.
  auto keepUncovered = [&joined](const Buckets& from, const Buckets& against) {
    for (const Pair& pair : from.specific) {
      if (against.byOrg.count(pair.first) == 0 && against.byModule.count(pair.second) == 0) {
        joined.specific.insert(pair);
      }
    }
  };
  keepUncovered(mine, theirs);
  keepUncovered(theirs, mine);
  return MinimizedExclusions(Data::makeSpecific(std::move(joined)));
}

MinimizedExclusions MinimizedExclusions::plus(const std::set<Pair>& more) const {
  if (data_->kind == Data::Kind::ExcludeAll || more.empty()) return *this;
  if (data_->kind == Data::Kind::ExcludeNone) return apply(more);
  Buckets own;
  for (const Pair& pair : more) {
    if (!classify(pair, own)) return one();
  }
  // Entries already held anywhere in the chain are removed, which keeps the layers disjoint.
  // Without this, `size` and the hash sums would count them twice.
  std::erase_if(own.byOrg, [&](const Organization& o) { return data_->holds(o, &Buckets::byOrg); });
  std::erase_if(own.byModule, [&](const ModuleName& n) { return data_->holds(n, &Buckets::byModule); });
  std::erase_if(own.specific, [&](const Pair& pair) { return data_->holds(pair, &Buckets::specific); });
  // Nothing new is left, so the caller gets the same instance back.
  if (own.empty()) return *this;
  // Sharing pays where the part shared is the larger; a small value is
  // copied whole, as is one that already extends the most values allowed.
  if (static_cast<std::size_t>(data_->size) > own.size() && data_->layers < kMostLayers) {
    return MinimizedExclusions(Data::makeSpecific(std::move(own), data_));
  }
  Buckets scratch;
  // This has to be a copy: for a value of one layer, `whole` returns the shared const buckets
  // themselves.
  Buckets whole = data_->whole(scratch);
  // `merge` moves the set nodes over without copying their texts. The overlap is gone by now, so
  // none stays behind.
  whole.byOrg.merge(own.byOrg);
  whole.byModule.merge(own.byModule);
  whole.specific.merge(own.specific);
  return MinimizedExclusions(Data::makeSpecific(std::move(whole)));
}

// Entries that differ may map to the same text. Collecting them in flat sets folds such duplicates
// together, so the result can be smaller than the original; mapping layer by layer could make
// layers overlap.
MinimizedExclusions MinimizedExclusions::map(const TextFunction& f) const {
  if (data_->kind != Data::Kind::ExcludeSpecific) return *this;
  Buckets mapped;
  data_->forEachLayer([&](const Buckets& layer) {
    for (const Organization& organization : layer.byOrg) mapped.byOrg.insert(organization.map(f));
    for (const ModuleName& name : layer.byModule) mapped.byModule.insert(name.map(f));
    for (const auto& [organization, name] : layer.specific) {
      // A statement of its own fixes the order of the calls to `f`, organization first. As two
      // arguments of one call, their order would be unspecified.
      Organization mappedOrganization = organization.map(f);
      mapped.specific.emplace(std::move(mappedOrganization), name.map(f));
    }
  });
  return MinimizedExclusions(Data::makeSpecific(std::move(mapped)));
}

bool MinimizedExclusions::subsetOf(const MinimizedExclusions& other) const {
  switch (data_->kind) {
    case Data::Kind::ExcludeNone:
      return true;
    case Data::Kind::ExcludeAll:
      return other.data_->kind == Data::Kind::ExcludeAll;
    case Data::Kind::ExcludeSpecific:
      break;
  }
  if (other.data_->kind != Data::Kind::ExcludeSpecific) return false;
  if (data_ == other.data_) return true;
  // Layers are disjoint, so `size` counts distinct entries, and a larger value cannot be contained
  // in a smaller one.
  if (data_->size > other.data_->size) return false;
  const Data& theirs = *other.data_;
  // Two flat values are compared by walking their sorted sets side by side; layered ones need a
  // lookup per entry through the other's chain.
  if (!data_->base && !theirs.base) {
    return isSubset(data_->own.byOrg, theirs.own.byOrg) && isSubset(data_->own.byModule, theirs.own.byModule) &&
           isSubset(data_->own.specific, theirs.own.specific);
  }
  // `forEachLayer` cannot be stopped early, so once this is false the short-circuit skips the
  // checks for the remaining layers.
  bool included = true;
  data_->forEachLayer([&](const Buckets& layer) {
    included = included &&
               std::all_of(layer.byOrg.begin(), layer.byOrg.end(),
                           [&](const Organization& o) { return theirs.holds(o, &Buckets::byOrg); }) &&
               std::all_of(layer.byModule.begin(), layer.byModule.end(),
                           [&](const ModuleName& n) { return theirs.holds(n, &Buckets::byModule); }) &&
               std::all_of(layer.specific.begin(), layer.specific.end(),
                           [&](const Pair& pair) { return theirs.holds(pair, &Buckets::specific); });
  });
  return included;
}

// Everything has empty buckets, so it is counted as the one pair `toSet` gives for it.
std::int32_t MinimizedExclusions::size() const { return data_->kind == Data::Kind::ExcludeAll ? 1 : data_->size; }

std::int32_t MinimizedExclusions::ownSize() const {
  return data_->kind == Data::Kind::ExcludeAll ? 1 : static_cast<std::int32_t>(data_->own.size());
}

std::optional<MinimizedExclusions> MinimizedExclusions::base() const {
  if (!data_->base) return std::nullopt;
  // Wraps the existing pointer, so the result is the same instance as the value that `plus`
  // extended.
  return MinimizedExclusions(data_->base);
}

std::set<MinimizedExclusions::Pair> MinimizedExclusions::toSet() const {
  if (data_->kind == Data::Kind::ExcludeAll) return {Pair(Exclusions::allOrganizations, Exclusions::allNames)};
  std::set<Pair> pairs;
  data_->forEachLayer([&pairs](const Buckets& layer) {
    pairs.insert(layer.specific.begin(), layer.specific.end());
    for (const Organization& organization : layer.byOrg) pairs.emplace(organization, Exclusions::allNames);
    for (const ModuleName& name : layer.byModule) pairs.emplace(Exclusions::allOrganizations, name);
  });
  return pairs;
}

// Testing the kind is enough, because a specific value is never built without entries.
bool MinimizedExclusions::isEmpty() const { return data_->kind == Data::Kind::ExcludeNone; }

bool MinimizedExclusions::hasProperties() const { return data_->hasProperties; }

std::string MinimizedExclusions::toString() const {
  std::string data;
  switch (data_->kind) {
    case Data::Kind::ExcludeNone:
      data = "ExcludeNone";
      break;
    case Data::Kind::ExcludeAll:
      data = "ExcludeAll";
      break;
    case Data::Kind::ExcludeSpecific: {
      // Layers are flattened first, so the text does not show how the value was built.
      Buckets scratch;
      const Buckets& whole = data_->whole(scratch);
      data = "ExcludeSpecific(" + platform::textOf(whole.byOrg) + ", " + platform::textOf(whole.byModule) + ", " +
             platform::textOf(whole.specific) + ")";
      break;
    }
  }
  return "MinimizedExclusions(" + data + ")";
}

std::size_t MinimizedExclusions::hash() const { return data_->hash; }

bool MinimizedExclusions::operator==(const MinimizedExclusions& other) const {
  if (data_ == other.data_) return true;
  const Data& mine = *data_;
  const Data& theirs = *other.data_;
  // Nothing and everything exist as one data object each, so two different pointers cannot be
  // equal if either side is of such a kind.
  if (mine.kind != Data::Kind::ExcludeSpecific || theirs.kind != Data::Kind::ExcludeSpecific) return false;
  // The stored size and hash can reject unequal values before any set is copied. A match proves
  // nothing yet, so the entries are still compared below.
  if (mine.size != theirs.size || mine.hash != theirs.hash) return false;
  // Layers on one base hold none of its entries: the rest decides.
  if (mine.base == theirs.base) return mine.own == theirs.own;
  // Different layerings can still hold the same entries, so both sides are flattened to compare
  // them.
  Buckets mineScratch;
  Buckets theirsScratch;
  return mine.whole(mineScratch) == theirs.whole(theirsScratch);
}

std::set<Organization> MinimizedExclusions::byOrg() const {
  Buckets scratch;
  // Returned as a copy, because the buckets may live in the local `scratch`.
  return data_->whole(scratch).byOrg;
}

std::set<ModuleName> MinimizedExclusions::byModule() const {
  Buckets scratch;
  return data_->whole(scratch).byModule;
}

std::set<MinimizedExclusions::Pair> MinimizedExclusions::specific() const {
  Buckets scratch;
  return data_->whole(scratch).specific;
}

}  // namespace dirizada::core
