/*
 * Pins down a map that iterates in insertion order and reports failures with Java's exception
 * names. The tests cover replacement, missing keys, null keys and values, equality, iterator
 * checks and growth. Failures are compared as text through failureText, so the wording is part of
 * what is checked.
 */
#include "tressel/core/linked_hash_map.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/failure_text.h"

namespace tressel::core {
namespace {

using StringMap = LinkedHashMap<std::string, std::string>;
using PointerMap = LinkedHashMap<std::string, std::shared_ptr<std::string>>;

// Lists keys in iteration order, which the order tests compare.
std::vector<std::string> keysOf(const auto& map) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : map) keys.push_back(key);
  return keys;
}

using testing_support::failureText;

TEST(LinkedHashMap, RepeatedKeyKeepsItsFirstPositionAndTakesTheNewValue) {
  StringMap map;
  EXPECT_EQ(map.put("b", "1"), std::nullopt);
  EXPECT_EQ(map.put("a", "2"), std::nullopt);
  // put returns the value it replaced, and nothing for a new key.
  EXPECT_EQ(map.put("b", "3"), std::optional<std::string>("1"));
  EXPECT_EQ(keysOf(map), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(map.apply("b"), "3");
  EXPECT_EQ(map.size(), 2);
  EXPECT_EQ(map.toString(), "Map(b -> 3, a -> 2)");
}

TEST(LinkedHashMap, MissingKeyFailsOnlyInApply) {
  StringMap map;
  map.put("a", "1");
  EXPECT_EQ(failureText([&] { map.apply("x"); }), "java.util.NoSuchElementException: key not found: x");
  EXPECT_EQ(map.get("x"), std::nullopt);
  EXPECT_FALSE(map.contains("x"));
  EXPECT_EQ(map.getOrElse("x", [] { return std::string("fallback"); }), "fallback");
  // The fallback throws if called, which proves it is evaluated only for a missing key.
  EXPECT_EQ(map.getOrElse("a", []() -> std::string { throw std::logic_error("not called"); }), "1");
}

TEST(LinkedHashMap, NullKeyIsRefusedAndChangesNothing) {
  LinkedHashMap<std::shared_ptr<std::string>, std::string> map;
  EXPECT_EQ(failureText([&] { map.put(nullptr, "v"); }), "java.lang.NullPointerException: null keys are not allowed");
  EXPECT_EQ(map.size(), 0);
  EXPECT_EQ(map.get(nullptr), std::nullopt);
}

// A null value takes up an entry, yet get, contains and apply treat its key as absent. Size and
// iteration are therefore the only signs of it here.
TEST(LinkedHashMap, NullValueIsCountedAndIteratedButReadsAsMissing) {
  PointerMap map;
  map.put("a", nullptr);
  EXPECT_EQ(map.size(), 1);
  EXPECT_EQ(keysOf(map), (std::vector<std::string>{"a"}));
  EXPECT_EQ(map.get("a"), std::nullopt);
  EXPECT_FALSE(map.contains("a"));
  EXPECT_THROW(map.apply("a"), platform::Failure);
  // Replacing the null reports no previous value.
  EXPECT_EQ(map.put("a", std::make_shared<std::string>("x")), std::nullopt);
  EXPECT_EQ(map.toString(), "Map(a -> x)");
}

TEST(LinkedHashMap, EqualityAndHashIgnoreOrder) {
  PointerMap first, second;
  first.put("a", std::make_shared<std::string>("1"));
  first.put("b", std::make_shared<std::string>("2"));
  second.put("b", std::make_shared<std::string>("2"));
  second.put("a", std::make_shared<std::string>("1"));
  EXPECT_TRUE(first == second);
  EXPECT_EQ(first.hashCode(), second.hashCode());
  // Shows that the orders really differ, so the equality above is not trivial.
  EXPECT_NE(keysOf(first), keysOf(second));
  second.put("a", std::make_shared<std::string>("other"));
  EXPECT_FALSE(first == second);
  PointerMap third;
  third.put("a", std::make_shared<std::string>("1"));
  // Same size and same values as first, so only the key can make them unequal.
  third.put("c", std::make_shared<std::string>("2"));
  EXPECT_FALSE(first == third);
}

TEST(LinkedHashMap, EmptyMap) {
  StringMap map;
  EXPECT_TRUE(map.isEmpty());
  EXPECT_EQ(map.size(), 0);
  EXPECT_EQ(map.toString(), "Map()");
}

TEST(LinkedHashMap, IteratorFailsFastAndPastTheEnd) {
  StringMap map;
  map.put("a", "1");
  auto it = map.begin();
  map.put("a", "2");  // replacing a value is no structural change
  EXPECT_EQ(it->second, "2");
  // A new key is a structural change. It invalidates the iterator although its own entry is still
  // there, and the error comes when it is dereferenced.
  map.put("b", "3");
  EXPECT_EQ(failureText([&] { *it; }), "java.util.ConcurrentModificationException");
  // Taken after the last put, so the failure comes from being past the end and not from a change.
  auto end = map.end();
  EXPECT_EQ(failureText([&] { *end; }), "java.util.NoSuchElementException");
}

TEST(LinkedHashMap, GrowthKeepsInsertionOrder) {
  StringMap map;
  std::vector<std::string> expected;
  for (int i = 0; i < 100; ++i) {
    // 101 is prime, so the 100 keys are all different and no put replaces another. They run 0, 37,
    // 74, 10 and so on, so sorted order would not pass for insertion order.
    const std::string key = std::to_string((i * 37) % 101);
    map.put(key, key);
    expected.push_back(key);
  }
  EXPECT_EQ(keysOf(map), expected);
}

}  // namespace
}  // namespace tressel::core
