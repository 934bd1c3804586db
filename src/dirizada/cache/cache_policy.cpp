/*
 * Keeps the twelve cache policies in one constant table and answers questions about them by table
 * index. The public constants, the words users write and the counterpart of each value all refer
 * to rows of that table, so a policy has one address and can be compared by pointer. Moving a row
 * means changing the indexes in all three places.
 */
#include "dirizada/cache/cache_policy.h"

#include <utility>

#include "platform/text.h"

namespace dirizada::cache {

namespace {

using Family = CachePolicy::Family;
constexpr CachePolicy::Key kKey;

// Mixed values first; each counterpart is the index of the value in the other
// family that rejectChanging or acceptChanging gives. Constant-initialised, so
// the constants are set before any other static initialiser runs.
constexpr CachePolicy kValues[] = {
    {kKey, Family::Mixed, "LocalOnly", 8},           {kKey, Family::Mixed, "LocalOnlyIfValid", 8},
    {kKey, Family::Mixed, "LocalUpdateChanging", 8}, {kKey, Family::Mixed, "LocalUpdate", 9},
    {kKey, Family::Mixed, "UpdateChanging", 10},     {kKey, Family::Mixed, "Update", 10},
    {kKey, Family::Mixed, "FetchMissing", 10},       {kKey, Family::Mixed, "ForceDownload", 11},
    {kKey, Family::NoChanging, "LocalOnly", 0},      {kKey, Family::NoChanging, "LocalUpdate", 3},
    {kKey, Family::NoChanging, "FetchMissing", 6},   {kKey, Family::NoChanging, "ForceDownload", 7},
};

// The index is not checked at run time, so callers must keep it between 0 and 11.
constexpr const CachePolicy* at(int index) { return &kValues[index]; }

}  // namespace

// Each index must be the row of the same family and name in kValues: 0 to 7 are Mixed, 8 to 11
// NoChanging.
constinit const CachePolicy* const CachePolicy::LocalOnly = at(0);
constinit const CachePolicy* const CachePolicy::LocalOnlyIfValid = at(1);
constinit const CachePolicy* const CachePolicy::LocalUpdateChanging = at(2);
constinit const CachePolicy* const CachePolicy::LocalUpdate = at(3);
constinit const CachePolicy* const CachePolicy::UpdateChanging = at(4);
constinit const CachePolicy* const CachePolicy::Update = at(5);
constinit const CachePolicy* const CachePolicy::FetchMissing = at(6);
constinit const CachePolicy* const CachePolicy::ForceDownload = at(7);
constinit const CachePolicy* const CachePolicy::NoChanging::LocalOnly = at(8);
constinit const CachePolicy* const CachePolicy::NoChanging::LocalUpdate = at(9);
constinit const CachePolicy* const CachePolicy::NoChanging::FetchMissing = at(10);
constinit const CachePolicy* const CachePolicy::NoChanging::ForceDownload = at(11);

const CachePolicy* CachePolicy::fromWord(std::string_view word) {
  // "offline" is LocalOnly (row 0), while "local" is LocalOnlyIfValid (row 1).
  static constexpr std::pair<std::string_view, int> kWords[] = {
      {"offline", 0},      {"offline-no-changing", 8},      {"local", 1},           {"update-local-changing", 2},
      {"update-local", 3}, {"update-local-no-changing", 9}, {"update-changing", 4}, {"update", 5},
      {"missing", 6},      {"missing-no-changing", 10},     {"force", 7},           {"force-no-changing", 11},
  };
  for (const auto& [name, index] : kWords) {
    if (name == word) return at(index);
  }
  return nullptr;
}

const CachePolicy* CachePolicy::acceptChanging() const { return family_ == Family::Mixed ? this : at(counterpart_); }

// Not reversible by acceptChanging, as several Mixed values share one counterpart: Update (row 5)
// gives NoChanging.FetchMissing (row 10), whose own counterpart is the Mixed FetchMissing (row 6).
const CachePolicy* CachePolicy::rejectChanging() const {
  return family_ == Family::NoChanging ? this : at(counterpart_);
}

std::string CachePolicy::toString() const {
  return family_ == Family::NoChanging ? "NoChanging." + std::string(prefix_) : std::string(prefix_);
}

// The two LocalOnly values hash alike although they are different pointers, so equal hashes do not
// mean the same policy.
std::int32_t CachePolicy::hashCode() const { return platform::javaHashCode(prefix_); }

std::string textOf(const CachePolicies& policies) {
  std::string text = "List(";
  // The separator goes before every element but the first, so an empty list gives "List()".
  for (std::size_t i = 0; i < policies.size(); ++i) text += (i ? ", " : "") + policies[i]->toString();
  return text + ")";
}

}  // namespace dirizada::cache
