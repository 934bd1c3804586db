/*
 * Runs persistent maps and sets through random and hand-picked updates and compares the outcome
 * with std::map or with a map built another way. The check templates take the map type, so the
 * same kind of run is made with the default hash and with one that collides for all keys. Updates
 * return a new map, which the loops assign back to go on from it; older maps that are kept are
 * examined again later. invariantViolation() returns an empty text for a sound structure, and
 * asserting that inside the loops pins a broken node to the step that caused it.
 */
#include "dirizada/containers/persistent_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dirizada::containers {
namespace {

// Every key collides, so the lists below the last level are exercised.
struct ConstantHash {
  std::size_t operator()(int) const { return 42; }
};

// Copies the entries into a sorted map, so comparisons don't depend on the order of forEach.
// emplace ignores a second visit to a key, so a duplicate would show in the size checks and not in
// this copy.
template <class Map>
std::map<int, std::string> contentOf(const Map& map) {
  std::map<int, std::string> content;
  map.forEach([&](int key, const std::string& value) { content.emplace(key, value); });
  return content;
}

template <class Map>
void checkAgainstModel(unsigned seed) {
  // mt19937 yields the same numbers for a seed on every standard library, and plain % is used
  // instead of a distribution, so a failing step can be reproduced.
  std::mt19937 random(seed);
  Map map;
  std::map<int, std::string> model;
  for (int step = 0; step < 4000; ++step) {
    const int key = static_cast<int>(random() % 300);
    if (random() % 3 == 0) {
      map = map.erase(key);
      model.erase(key);
    } else {
      // Only five values, "0" to "4", so some sets store what the key already holds.
      const std::string value = std::to_string(random() % 5);
      map = map.set(key, value);
      model[key] = value;
    }
    // A failed ASSERT leaves only this helper; the calling test goes on with its next seed.
    ASSERT_EQ(map.invariantViolation(), "") << step;
    ASSERT_EQ(map.size(), model.size());
  }
  EXPECT_EQ(contentOf(map), model);
  for (int key = 0; key < 300; ++key) {
    const auto* found = map.find(key);
    const auto expected = model.find(key);
    ASSERT_EQ(found != nullptr, expected != model.end()) << key;
    if (found != nullptr) {
      EXPECT_EQ(*found, expected->second);
    }
  }
  // The shape follows the content: the same entries inserted afresh in
  // another order give an equal map.
  Map rebuilt;
  // The model runs in key order, so this inserts descending keys, each once and with no erasures
  // in between.
  for (auto it = model.rbegin(); it != model.rend(); ++it) rebuilt = rebuilt.set(it->first, it->second);
  EXPECT_EQ(rebuilt.invariantViolation(), "");
  EXPECT_EQ(rebuilt, map);
  // The maps were built apart, so the equality above had to compare their entries and could not
  // rest on a shared instance.
  EXPECT_FALSE(rebuilt.sameInstance(map));
  if (!model.empty()) {
    // One entry fewer or one different value must break equality; "changed" lies outside the
    // values used above.
    EXPECT_FALSE(rebuilt.erase(model.begin()->first) == map);
    EXPECT_FALSE(rebuilt.set(model.begin()->first, "changed") == map);
  }
}

TEST(PersistentMapTest, FollowsAnOrdinaryMapThroughInsertsAndErases) {
  for (unsigned seed = 1; seed <= 5; ++seed) checkAgainstModel<PersistentMap<int, std::string>>(seed);
}

TEST(PersistentMapTest, CollidingKeysBehaveTheSame) {
  checkAgainstModel<PersistentMap<int, std::string, ConstantHash>>(7);
}

// A batch changes the nodes it copied in place: the map it started from
// must keep its content, and the result must be the map the same sets give
// one by one, a later pair for a key winning.
// Batches far larger than a node make its nodes outgrow their room.
template <class Map>
void checkBatches(unsigned seed, int keys = 200, int largestBatch = 60) {
  std::mt19937 random(seed);
  Map map;
  for (int round = 0; round < 40; ++round) {
    std::vector<std::pair<int, std::string>> batch;
    // A batch holds 0 to largestBatch - 1 pairs and its keys may repeat: {5, "1"} followed by {5,
    // "3"} must leave "3".
    for (int count = static_cast<int>(random() % largestBatch); count > 0; --count) {
      batch.emplace_back(static_cast<int>(random() % keys), std::to_string(random() % 5));
    }
    // Taken before setAll and compared after it, so a write into a node that map still uses would
    // show.
    const auto before = contentOf(map);
    Map oneByOne = map;
    for (const auto& [key, value] : batch) oneByOne = oneByOne.set(key, value);
    const Map batched = map.setAll(batch);
    ASSERT_EQ(batched.invariantViolation(), "") << round;
    ASSERT_EQ(map.invariantViolation(), "") << round;
    EXPECT_EQ(contentOf(map), before);
    EXPECT_EQ(contentOf(batched), contentOf(oneByOne));
    EXPECT_EQ(batched.size(), oneByOne.size());
    EXPECT_EQ(batched, oneByOne);
    // Going on from the batched map makes the next batch work on nodes that earlier batches built.
    map = batched;
  }
}

TEST(PersistentMapTest, ABatchEqualsItsSetsInTurnAndLeavesTheOriginal) {
  for (unsigned seed = 1; seed <= 3; ++seed) checkBatches<PersistentMap<int, std::string>>(seed);
  checkBatches<PersistentMap<int, std::string>>(4, 4000, 1000);
  checkBatches<PersistentMap<int, std::string, ConstantHash>>(11);
  checkBatches<PersistentMap<int, std::string, ConstantHash>>(12, 300, 200);
  const auto map = PersistentMap<int, std::string>().set(1, "a");
  EXPECT_TRUE(map.setAll(std::vector<std::pair<int, std::string>>{{1, "a"}}).sameInstance(map));
}

template <class Map>
void checkErasingEveryKey(unsigned seed) {
  std::mt19937 random(seed);
  std::vector<int> keys(500);
  for (int key = 0; key < 500; ++key) keys[key] = key;
  Map map;
  for (int key : keys) map = map.set(key, std::to_string(key));
  std::shuffle(keys.begin(), keys.end(), random);
  for (std::size_t erased = 0; erased < keys.size(); ++erased) {
    map = map.erase(keys[erased]);
    ASSERT_EQ(map.invariantViolation(), "") << erased;
    ASSERT_EQ(map.size(), keys.size() - erased - 1);
    ASSERT_FALSE(map.contains(keys[erased]));
    // keys.back() is erased last, so it must be found after each earlier erase. The guard leaves
    // out the final step, where find gives null and must not be dereferenced.
    if (erased + 1 < keys.size()) {
      ASSERT_EQ(*map.find(keys.back()), std::to_string(keys.back()));
    }
  }
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(map, Map());
  EXPECT_TRUE(contentOf(map).empty());
  // The temporary map lives until the end of the full expression, so the pointer from find is
  // still valid when it is compared.
  EXPECT_EQ(*map.set(1, "a").find(1), "a");
}

TEST(PersistentMapTest, ErasingEveryKeyLeavesAnEmptyMap) {
  checkErasingEveryKey<PersistentMap<int, std::string>>(1);
  checkErasingEveryKey<PersistentMap<int, std::string, ConstantHash>>(2);
}

// Nodes count the maps that hold them: an entry lives while some map still
// holds it, through copies, batches and erasures alike, and no longer.
TEST(PersistentMapTest, EntriesLiveAsLongAsAMapHoldsThem) {
  using Map = PersistentMap<int, std::shared_ptr<int>>;
  // Weak pointers watch the values without keeping them alive.
  std::vector<std::weak_ptr<int>> values;
  const auto value = [&values](int key) {
    auto made = std::make_shared<int>(key);
    values.push_back(made);
    return made;
  };
  std::vector<std::pair<int, std::shared_ptr<int>>> batch;
  for (int key = 0; key < 300; ++key) batch.emplace_back(key, value(key));
  Map kept;
  {
    Map map;
    for (int key = 0; key < 300; key += 3) map = map.set(key, value(key));
    const Map batched = map.setAll(batch);
    // The batch owns its values too; unless it is emptied, they would outlive the maps and the
    // last check would fail.
    batch.clear();
    Map erased = batched;
    for (int key = 0; key < 300; key += 2) {
      erased = erased.erase(key);
      ASSERT_EQ(erased.invariantViolation(), "") << key;
    }
    // Key 1 is odd and so still present: kept gets a new value for it while batched holds the old
    // one.
    kept = erased.set(1, value(1));
    EXPECT_EQ(kept.invariantViolation(), "");
    EXPECT_EQ(batched.invariantViolation(), "");
    EXPECT_EQ(**batched.find(1), 1);
  }
  for (int key = 0; key < 300; ++key) {
    const auto* found = kept.find(key);
    ASSERT_EQ(found != nullptr, key % 2 == 1) << key;
    if (found != nullptr) {
      EXPECT_EQ(**found, key);
    }
  }
  // Dropping the last map must free all 401 values: 300 from the batch, 100 set singly and one set
  // last. A node counted once too often would keep some alive.
  kept = Map();
  for (const auto& weak : values) EXPECT_TRUE(weak.expired());
}

TEST(PersistentMapTest, UnchangedUpdatesGiveTheSameMap) {
  const auto map = PersistentMap<int, std::string>().set(1, "a").set(2, "b");
  EXPECT_TRUE(map.set(1, "a").sameInstance(map));
  EXPECT_TRUE(map.erase(3).sameInstance(map));
  const auto changed = map.set(1, "c");
  EXPECT_FALSE(changed.sameInstance(map));
  EXPECT_EQ(*map.find(1), "a");  // the original is untouched
  EXPECT_EQ(*changed.find(1), "c");
}

TEST(PersistentMapTest, SetHoldsKeysOnce) {
  const auto set = PersistentSet<int>().insert(1).insert(2).insert(1);
  EXPECT_EQ(set.invariantViolation(), "");
  EXPECT_EQ(set.erase(1).invariantViolation(), "");
  EXPECT_EQ(set.size(), 2U);
  EXPECT_TRUE(set.contains(2));
  // Erasing returns a new set; the comparison on the next line shows that this one still holds
  // both elements.
  EXPECT_FALSE(set.erase(2).contains(2));
  EXPECT_EQ(PersistentSet<int>().insert(2).insert(1), set);
}

// Texts looked up by views: the hash and equality take both, so a lookup
// needs no string built.
struct TextHash {
  // A std::string converts to a view here, so a stored key and a view of the same text hash alike,
  // which a lookup by view depends on.
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
struct TextEqual {
  bool operator()(const std::string& a, const std::string& b) const { return a == b; }
  bool operator()(const std::string& a, std::string_view b) const { return a == b; }
};

TEST(PersistentMapTest, KeysGivenByPartsFindWhatTheKeysFind) {
  PersistentMap<std::string, int, TextHash, TextEqual> map;
  for (int key = 0; key < 500; key += 2) map = map.set(std::to_string(key), key);
  EXPECT_EQ(map.invariantViolation(), "");
  for (int key = 0; key < 500; ++key) {
    const std::string text = std::to_string(key);
    const int* byKey = map.find(text);
    const int* byView = map.find(std::string_view(text));
    // Comparing pointers demands the same stored entry from both lookups, or null from both for
    // the odd keys.
    ASSERT_EQ(byView, byKey) << key;
    EXPECT_EQ(map.contains(std::string_view(text)), key % 2 == 0) << key;
  }
}

}  // namespace
}  // namespace dirizada::containers
