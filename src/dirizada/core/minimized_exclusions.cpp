#include "dirizada/core/minimized_exclusions.h"

#include <algorithm>

#include "platform/hash.h"
#include "platform/record_text.h"
#include "platform/text.h"

namespace dirizada::core {

struct MinimizedExclusions::Data {
  enum class Kind { ExcludeNone, ExcludeAll, ExcludeSpecific };

  Data(Kind kind, std::set<Organization> byOrg, std::set<ModuleName> byModule, std::set<Pair> specific)
      : kind(kind),
        byOrg(std::move(byOrg)),
        byModule(std::move(byModule)),
        specific(std::move(specific)),
        hash(computeHash()),
        hasProperties(computeHasProperties()) {}

  static std::shared_ptr<const Data> makeSpecific(std::set<Organization> byOrg, std::set<ModuleName> byModule,
                                                  std::set<Pair> specific) {
    return std::make_shared<const Data>(Kind::ExcludeSpecific, std::move(byOrg), std::move(byModule),
                                        std::move(specific));
  }

  const Kind kind;
  const std::set<Organization> byOrg;
  const std::set<ModuleName> byModule;
  const std::set<Pair> specific;
  // Both are asked for on every dependency built, so they are kept from the start.
  const std::size_t hash;
  const bool hasProperties;

 private:
  std::size_t computeHash() const {
    switch (kind) {
      case Kind::ExcludeNone:
        return static_cast<std::size_t>(platform::javaHashCode("ExcludeNone"));
      case Kind::ExcludeAll:
        return static_cast<std::size_t>(platform::javaHashCode("ExcludeAll"));
      case Kind::ExcludeSpecific:
        break;
    }
    std::size_t orgs = 0;
    for (const Organization& organization : byOrg) orgs += std::hash<Organization>{}(organization);
    std::size_t names = 0;
    for (const ModuleName& name : byModule) names += std::hash<ModuleName>{}(name);
    std::size_t pairs = 0;
    for (const auto& [organization, name] : specific) {
      pairs += platform::hashCombine(std::hash<Organization>{}(organization), std::hash<ModuleName>{}(name));
    }
    return platform::hashCombine(platform::hashCombine(orgs, names), pairs);
  }

  bool computeHasProperties() const {
    auto dollar = [](const std::string& text) { return text.find('$') != std::string::npos; };
    return std::any_of(byOrg.begin(), byOrg.end(), [&](const auto& o) { return dollar(o.value()); }) ||
           std::any_of(byModule.begin(), byModule.end(), [&](const auto& n) { return dollar(n.value()); }) ||
           std::any_of(specific.begin(), specific.end(),
                       [&](const auto& pair) { return dollar(pair.first.value()) || dollar(pair.second.value()); });
  }
};

namespace {

template <class T>
bool isSubset(const std::set<T>& part, const std::set<T>& whole) {
  return std::includes(whole.begin(), whole.end(), part.begin(), part.end());
}

}  // namespace

const MinimizedExclusions& MinimizedExclusions::zero() {
  static const MinimizedExclusions zero(std::make_shared<const Data>(Data::Kind::ExcludeNone, std::set<Organization>{},
                                                                     std::set<ModuleName>{}, std::set<Pair>{}));
  return zero;
}

const MinimizedExclusions& MinimizedExclusions::one() {
  static const MinimizedExclusions one(std::make_shared<const Data>(Data::Kind::ExcludeAll, std::set<Organization>{},
                                                                    std::set<ModuleName>{}, std::set<Pair>{}));
  return one;
}

MinimizedExclusions MinimizedExclusions::apply(const std::set<Pair>& exclusions) {
  if (exclusions.empty()) return zero();
  std::set<Organization> byOrg;
  std::set<ModuleName> byModule;
  std::set<Pair> specific;
  for (const auto& [organization, name] : exclusions) {
    const bool anyOrganization = organization == Exclusions::allOrganizations;
    const bool anyName = name == Exclusions::allNames;
    if (anyOrganization && anyName) return one();
    if (anyOrganization) {
      byModule.insert(name);
    } else if (anyName) {
      byOrg.insert(organization);
    } else {
      specific.emplace(organization, name);
    }
  }
  return MinimizedExclusions(Data::makeSpecific(std::move(byOrg), std::move(byModule), std::move(specific)));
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
  return data_->byModule.count(name) == 0 && data_->byOrg.count(organization) == 0 &&
         data_->specific.count(Pair(organization, name)) == 0;
}

MinimizedExclusions MinimizedExclusions::join(const MinimizedExclusions& other) const {
  if (data_->kind == Data::Kind::ExcludeNone) return other;
  if (data_->kind == Data::Kind::ExcludeAll || other.data_->kind == Data::Kind::ExcludeNone) return *this;
  if (other.data_->kind == Data::Kind::ExcludeAll) return other;
  const Data& mine = *data_;
  const Data& theirs = *other.data_;
  std::set<Organization> byOrg = mine.byOrg;
  byOrg.insert(theirs.byOrg.begin(), theirs.byOrg.end());
  std::set<ModuleName> byModule = mine.byModule;
  byModule.insert(theirs.byModule.begin(), theirs.byModule.end());
  // A pair is dropped only when the other side's buckets cover it.
  std::set<Pair> specific;
  auto keepUncovered = [&specific](const Data& from, const Data& against) {
    for (const Pair& pair : from.specific) {
      if (against.byOrg.count(pair.first) == 0 && against.byModule.count(pair.second) == 0) specific.insert(pair);
    }
  };
  keepUncovered(mine, theirs);
  keepUncovered(theirs, mine);
  return MinimizedExclusions(Data::makeSpecific(std::move(byOrg), std::move(byModule), std::move(specific)));
}

MinimizedExclusions MinimizedExclusions::map(const TextFunction& f) const {
  if (data_->kind != Data::Kind::ExcludeSpecific) return *this;
  std::set<Organization> byOrg;
  for (const Organization& organization : data_->byOrg) byOrg.insert(organization.map(f));
  std::set<ModuleName> byModule;
  for (const ModuleName& name : data_->byModule) byModule.insert(name.map(f));
  std::set<Pair> specific;
  for (const auto& [organization, name] : data_->specific) {
    Organization mappedOrganization = organization.map(f);
    specific.emplace(std::move(mappedOrganization), name.map(f));
  }
  return MinimizedExclusions(Data::makeSpecific(std::move(byOrg), std::move(byModule), std::move(specific)));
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
  return isSubset(data_->byOrg, other.data_->byOrg) && isSubset(data_->byModule, other.data_->byModule) &&
         isSubset(data_->specific, other.data_->specific);
}

std::int32_t MinimizedExclusions::size() const {
  switch (data_->kind) {
    case Data::Kind::ExcludeNone:
      return 0;
    case Data::Kind::ExcludeAll:
      return 1;
    case Data::Kind::ExcludeSpecific:
      break;
  }
  return static_cast<std::int32_t>(data_->byOrg.size() + data_->byModule.size() + data_->specific.size());
}

std::set<MinimizedExclusions::Pair> MinimizedExclusions::toSet() const {
  if (data_->kind == Data::Kind::ExcludeAll) return {Pair(Exclusions::allOrganizations, Exclusions::allNames)};
  std::set<Pair> pairs = data_->specific;
  for (const Organization& organization : data_->byOrg) pairs.emplace(organization, Exclusions::allNames);
  for (const ModuleName& name : data_->byModule) pairs.emplace(Exclusions::allOrganizations, name);
  return pairs;
}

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
    case Data::Kind::ExcludeSpecific:
      data = "ExcludeSpecific(" + platform::textOf(data_->byOrg) + ", " + platform::textOf(data_->byModule) + ", " +
             platform::textOf(data_->specific) + ")";
      break;
  }
  return "MinimizedExclusions(" + data + ")";
}

std::size_t MinimizedExclusions::hash() const { return data_->hash; }

bool MinimizedExclusions::operator==(const MinimizedExclusions& other) const {
  if (data_ == other.data_) return true;
  return data_->kind == Data::Kind::ExcludeSpecific && other.data_->kind == Data::Kind::ExcludeSpecific &&
         data_->byOrg == other.data_->byOrg && data_->byModule == other.data_->byModule &&
         data_->specific == other.data_->specific;
}

const std::set<Organization>& MinimizedExclusions::byOrg() const { return data_->byOrg; }
const std::set<ModuleName>& MinimizedExclusions::byModule() const { return data_->byModule; }
const std::set<MinimizedExclusions::Pair>& MinimizedExclusions::specific() const { return data_->specific; }

}  // namespace dirizada::core
