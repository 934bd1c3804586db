/*
 * Exercises an immutable cache that maps a dependency, looked up by its raw pointer, to a shared
 * list of dependencies. A cache grows through setAll, which takes a batch of entries and returns
 * another cache while the receiver keeps its old answers. When the batch changes nothing, the
 * result is the same instance, which sameInstance tells apart from mere equality of content. The
 * last test checks ownership: lookups use addresses, so the caches themselves have to hold the
 * handles behind them.
 */
#include "dirizada/core/final_dependencies_cache.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "dirizada/core/dependency.h"
#include "dirizada/core/module.h"

namespace dirizada::core {
namespace {

using Entries = FinalDependenciesCache::Entries;
using DependencyList = FinalDependenciesCache::DependencyList;

// The organization and, by default, the version are the same for all results, so two dependencies
// differ by name alone.
std::shared_ptr<const Dependency> dependency(std::string name, std::string version = "1.0") {
  return Dependency::apply({Module::apply(Organization("org"), ModuleName(std::move(name))),
                            version::VersionConstraint::apply(std::move(version))});
}

std::shared_ptr<const DependencyList> list(DependencyList dependencies) {
  return std::make_shared<const DependencyList>(std::move(dependencies));
}

std::shared_ptr<const Entries> entries(Entries given) { return std::make_shared<const Entries>(std::move(given)); }

TEST(FinalDependenciesCache, FindsWhatWasSetAndALaterEntryWins) {
  const auto a = dependency("a");
  const auto b = dependency("b");
  const auto c = dependency("c");
  const FinalDependenciesCache empty;
  EXPECT_EQ(empty.find(a.get()), nullptr);

  // The entry for b has an empty list, which is still an answer: find gives a non-null pointer for
  // b but null for c, which was not set.
  const FinalDependenciesCache cache = empty.setAll(entries({{a, list({b})}, {b, list({})}}));
  EXPECT_EQ(cache.size(), 2U);
  ASSERT_NE(cache.find(a.get()), nullptr);
  EXPECT_EQ(*cache.find(a.get()), (DependencyList{b}));
  ASSERT_NE(cache.find(b.get()), nullptr);
  EXPECT_TRUE(cache.find(b.get())->empty());
  EXPECT_EQ(cache.find(c.get()), nullptr);
  EXPECT_EQ(empty.find(a.get()), nullptr);  // the cache it came from is unchanged

  // The batch names a twice, first with {c} and then with {b, c}. The later list wins over both
  // the earlier one and the {b} held by cache, and b carries over, so the size stays 2.
  const FinalDependenciesCache replaced = cache.setAll(entries({{a, list({c})}, {a, list({b, c})}}));
  EXPECT_EQ(replaced.size(), 2U);
  EXPECT_EQ(*replaced.find(a.get()), (DependencyList{b, c}));
  EXPECT_EQ(*cache.find(a.get()), (DependencyList{b}));
}

// An update that changes nothing gives back the very cache: the fix point
// compares states, and an unchanged state stops it.
TEST(FinalDependenciesCache, AnUpdateThatChangesNothingGivesTheSameCache) {
  const auto a = dependency("a");
  const auto b = dependency("b");
  const FinalDependenciesCache cache = FinalDependenciesCache().setAll(entries({{a, list({b})}}));
  // A null batch is accepted and counts as one without entries.
  EXPECT_TRUE(cache.setAll(nullptr).sameInstance(cache));
  EXPECT_TRUE(cache.setAll(entries({})).sameInstance(cache));
  // An equal list under the same dependency is no change either.
  EXPECT_TRUE(cache.setAll(entries({{a, list({b})}})).sameInstance(cache));
  // A new key is a change even when its list is empty.
  EXPECT_FALSE(cache.setAll(entries({{b, list({})}})).sameInstance(cache));
}

TEST(FinalDependenciesCache, CachesAreEqualByDependencyAndListContent) {
  const auto a = dependency("a");
  const auto b = dependency("b");
  const auto c = dependency("c");
  const FinalDependenciesCache first = FinalDependenciesCache().setAll(entries({{a, list({b})}, {b, list({c})}}));
  const FinalDependenciesCache second =
      FinalDependenciesCache().setAll(entries({{b, list({c})}})).setAll(entries({{a, list({b})}}));
  // One update and two updates in the opposite order give separate instances, so the equality
  // below has to come from comparing content.
  EXPECT_FALSE(first.sameInstance(second));
  EXPECT_EQ(first, second);
  // Three ways to differ from first: another list under a, another key with the same number of
  // entries, and a missing entry.
  EXPECT_NE(first, FinalDependenciesCache().setAll(entries({{a, list({c})}, {b, list({c})}})));
  EXPECT_NE(first, FinalDependenciesCache().setAll(entries({{a, list({b})}, {c, list({c})}})));
  EXPECT_NE(first, FinalDependenciesCache().setAll(entries({{a, list({b})}})));
}

TEST(FinalDependenciesCache, ForEachVisitsEveryEntryOnce) {
  const auto a = dependency("a");
  const auto b = dependency("b");
  const auto c = dependency("c");
  const FinalDependenciesCache cache =
      FinalDependenciesCache().setAll(entries({{a, list({b, c})}})).setAll(entries({{b, list({})}, {c, list({a})}}));
  std::map<std::string, std::size_t> sizes;
  cache.forEach([&](const Dependency& dependency, const DependencyList& listed) {
    // emplace reports false for a name already in the map, so a second visit fails here, while a
    // missed entry shows in the comparison at the end.
    EXPECT_TRUE(sizes.emplace(dependency.module()->name().value(), listed.size()).second);
  });
  EXPECT_EQ(sizes, (std::map<std::string, std::size_t>{{"a", 2}, {"b", 0}, {"c", 1}}));
}

// The map holds addresses: the caches alone must keep the dependencies and
// lists alive once the caller's handles are gone, and let them go with the
// last cache made from the update that added them.
TEST(FinalDependenciesCache, KeepsItsDependenciesAndListsAliveAsLongAsACacheHoldsThem) {
  std::weak_ptr<const Dependency> first;
  std::weak_ptr<const Dependency> second;
  std::weak_ptr<const DependencyList> firstList;
  FinalDependenciesCache older;
  FinalDependenciesCache newer;
  {
    // These handles die with the block. After it, the weak pointers can only be locked if the
    // caches own what they point to.
    const auto a = dependency("a");
    const auto b = dependency("b");
    const auto listed = list({b});
    first = a;
    second = b;
    firstList = listed;
    older = FinalDependenciesCache().setAll(entries({{a, listed}}));
    newer = older.setAll(entries({{b, list({})}}));
  }
  ASSERT_FALSE(first.expired());
  ASSERT_FALSE(second.expired());
  ASSERT_FALSE(firstList.expired());
  // This compares addresses: the newer cache gives out the very list that was passed to the older
  // one, not a copy.
  EXPECT_EQ(newer.find(first.lock().get()), firstList.lock().get());
  EXPECT_EQ(*newer.find(first.lock().get()), (DependencyList{second.lock()}));

  older = FinalDependenciesCache();
  EXPECT_FALSE(first.expired());  // the newer cache holds the older one's handles too
  newer = FinalDependenciesCache();
  // With both caches replaced by empty ones, nothing owns a, b or the list any more. An owner left
  // over anywhere, such as the list that holds b, would keep a weak pointer from expiring.
  EXPECT_TRUE(first.expired());
  EXPECT_TRUE(second.expired());
  EXPECT_TRUE(firstList.expired());
}

}  // namespace
}  // namespace dirizada::core
