#include "dirizada/containers/address_map.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace dirizada::containers {
namespace {

// Keys and values as the caches hold them: shared handles, whose addresses
// the map keeps while the batches keep the handles.
using Key = std::string;
using Value = int;
using Batch = std::vector<std::pair<std::shared_ptr<const Key>, std::shared_ptr<const Value>>>;
using Map = AddressMap<Key, Value, Batch>;

std::pair<const Key*, const Value*> addressesOf(const Batch::value_type& element) {
  return {element.first.get(), element.second.get()};
}

std::map<const Key*, Value> contentOf(const Map& map) {
  std::map<const Key*, Value> content;
  map.forEach([&](const Key& key, const Value& value) { content.emplace(&key, value); });
  return content;
}

// Batches of new keys and of keys set again, a later element for a key
// winning: every map answers as a plain map of the same updates would, the
// maps before keep their content, and each keeps alive what it names.
TEST(AddressMap, FollowsAPlainMapThroughBatches) {
  std::mt19937 random(3);
  std::vector<std::shared_ptr<const Key>> keys;
  for (int key = 0; key < 200; ++key) keys.push_back(std::make_shared<const Key>("k" + std::to_string(key)));
  Map map;
  std::map<const Key*, Value> model;
  std::vector<std::pair<Map, std::map<const Key*, Value>>> earlier;
  EXPECT_EQ(map.invariantViolation(addressesOf), "");
  for (int round = 0; round < 60; ++round) {
    auto batch = std::make_shared<Batch>();
    for (int count = static_cast<int>(random() % 40); count > 0; --count) {
      const auto& key = keys[random() % keys.size()];
      const int value = static_cast<int>(random() % 7);
      batch->emplace_back(key, std::make_shared<const Value>(value));
      model[key.get()] = value;
    }
    map = map.setAll(std::shared_ptr<const Batch>(batch), addressesOf);
    ASSERT_EQ(map.invariantViolation(addressesOf), "") << round;
    ASSERT_EQ(map.size(), model.size()) << round;
    ASSERT_EQ(contentOf(map), model) << round;
    for (const auto& key : keys) {
      const Value* found = map.find(key.get());
      const auto expected = model.find(key.get());
      ASSERT_EQ(found != nullptr, expected != model.end()) << round;
      if (found != nullptr) {
        ASSERT_EQ(*found, expected->second) << round;
      }
    }
    earlier.emplace_back(map, model);
  }
  for (const auto& [before, content] : earlier) {
    EXPECT_EQ(before.invariantViolation(addressesOf), "");
    EXPECT_EQ(contentOf(before), content);
  }
}

// The map holds the batches that made it, so its entries outlive every
// other handle of them, and go with the last map that names them.
TEST(AddressMap, KeepsWhatItNamesAliveAndNoLonger) {
  std::weak_ptr<const Key> key;
  std::weak_ptr<const Value> value;
  Map map;
  {
    auto batch = std::make_shared<Batch>();
    batch->emplace_back(std::make_shared<const Key>("k"), std::make_shared<const Value>(1));
    key = batch->front().first;
    value = batch->front().second;
    map = map.setAll(std::shared_ptr<const Batch>(batch), addressesOf);
  }
  ASSERT_FALSE(key.expired());
  EXPECT_EQ(*map.find(key.lock().get()), 1);
  // A later batch keeps the first one alive too.
  auto next = std::make_shared<Batch>();
  next->emplace_back(std::make_shared<const Key>("other"), std::make_shared<const Value>(2));
  map = map.setAll(std::shared_ptr<const Batch>(next), addressesOf);
  next.reset();
  EXPECT_EQ(map.invariantViolation(addressesOf), "");
  EXPECT_FALSE(value.expired());
  map = Map();
  EXPECT_TRUE(key.expired());
  EXPECT_TRUE(value.expired());
}

// Nothing to add gives the very map, which keeps no further batch; values
// compare by content, keys by address.
TEST(AddressMap, UnchangedUpdatesGiveTheSameMapAndValuesCompareByContent) {
  const auto key = std::make_shared<const Key>("k");
  auto first = std::make_shared<Batch>(Batch{{key, std::make_shared<const Value>(1)}});
  const Map map = Map().setAll(std::shared_ptr<const Batch>(first), addressesOf);
  EXPECT_TRUE(map.setAll(nullptr, addressesOf).sameInstance(map));
  EXPECT_TRUE(map.setAll(std::make_shared<const Batch>(), addressesOf).sameInstance(map));
  auto again = std::make_shared<const Batch>(Batch{{key, std::make_shared<const Value>(1)}});
  const Map same = map.setAll(again, addressesOf);
  EXPECT_TRUE(same.sameInstance(map));
  EXPECT_EQ(again.use_count(), 1) << "a batch that changed nothing is not kept";
  const Map equal = Map().setAll(again, addressesOf);
  EXPECT_EQ(equal, map);
  EXPECT_FALSE(equal.sameInstance(map));
  const auto otherKey = std::make_shared<const Key>("k");
  EXPECT_NE(
      Map().setAll(std::make_shared<const Batch>(Batch{{otherKey, std::make_shared<const Value>(1)}}), addressesOf),
      map);
}

// The check sees an entry no kept batch holds, as a map that dropped a
// batch it still names would have.
TEST(AddressMap, TheCheckFindsAnEntryNoBatchHolds) {
  const Map map = Map().setAll(
      std::make_shared<const Batch>(Batch{{std::make_shared<const Key>("k"), std::make_shared<const Value>(1)}}),
      addressesOf);
  const Key stranger = "k";
  const Value strangerValue = 1;
  EXPECT_NE(map.invariantViolation([&](const Batch::value_type&) { return std::pair(&stranger, &strangerValue); }), "");
}

}  // namespace
}  // namespace dirizada::containers
