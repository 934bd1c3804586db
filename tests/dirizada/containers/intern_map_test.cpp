#include "dirizada/containers/intern_map.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>

#include "platform/concurrency.h"

namespace dirizada::containers {
namespace {

struct Module {
  std::string organization;
  std::string name;
  bool operator==(const Module&) const = default;
};

struct ModuleHash {
  std::size_t operator()(const Module& m) const { return std::hash<std::string>{}(m.organization + ":" + m.name); }
};

// Every value hashes alike: lookups must still tell them apart by equality.
struct CollidingHash {
  std::size_t operator()(const Module&) const { return 42; }
};

// Interns `value` and checks the table after it.
template <class Hash>
std::shared_ptr<const Module> interned(InternMap<Module, Hash>& map, Module value) {
  auto instance = cacheMethod(map, std::move(value));
  EXPECT_EQ(map.invariantViolation(), "");
  return instance;
}

TEST(CacheMethod, EqualValuesGiveTheFirstInstance) {
  InternMap<Module, ModuleHash> map;
  EXPECT_EQ(map.invariantViolation(), "");
  auto first = interned(map, Module{"org", "a"});
  auto second = interned(map, Module{"org", "a"});
  auto other = interned(map, Module{"org", "b"});
  EXPECT_EQ(first.get(), second.get());
  EXPECT_NE(first.get(), other.get());
  EXPECT_EQ(*other, (Module{"org", "b"}));
}

TEST(CacheMethod, CollidingHashesStillMatchByEquality) {
  InternMap<Module, CollidingHash> map;
  auto a = interned(map, Module{"o", "a"});
  auto b = interned(map, Module{"o", "b"});
  EXPECT_NE(a.get(), b.get());
  EXPECT_EQ(interned(map, Module{"o", "b"}).get(), b.get());
}

TEST(CacheMethod, ThreadsInterningEqualValuesAtOnceAllGetOneInstance) {
  InternMap<Module, ModuleHash> map;
  constexpr int kThreads = 16;
  constexpr int kModules = 50;
  for (int round = 0; round < 20; ++round) {
    std::vector<std::vector<std::shared_ptr<const Module>>> seen(kThreads);
    platform::CountDownLatch start(1);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        start.await();
        for (int m = 0; m < kModules; ++m) {
          seen[t].push_back(cacheMethod(map, Module{"org" + std::to_string(round), "m" + std::to_string(m)}));
        }
      });
    }
    start.countDown();
    for (std::thread& thread : threads) thread.join();
    ASSERT_EQ(map.invariantViolation(), "") << round;
    for (int m = 0; m < kModules; ++m) {
      std::set<const Module*> instances;
      for (int t = 0; t < kThreads; ++t) instances.insert(seen[t][m].get());
      ASSERT_EQ(instances.size(), 1u) << "round " << round << " module " << m;
    }
  }
}

TEST(CacheMethod, ANewInstanceAppearsAfterTheLastHolderIsDropped) {
  InternMap<Module, ModuleHash> map;
  auto first = interned(map, Module{"org", "a"});
  std::weak_ptr<const Module> watch = first;
  const Module* firstAddress = first.get();
  auto holder = first;
  first.reset();
  EXPECT_EQ(interned(map, Module{"org", "a"}).get(), firstAddress) << "still held";
  holder.reset();
  EXPECT_TRUE(watch.expired()) << "the map must not keep an instance alive";
  EXPECT_EQ(map.get(Module{"org", "a"}), nullptr);
  auto fresh = std::make_shared<const Module>(Module{"org", "a"});
  EXPECT_EQ(cacheMethod(map, fresh).get(), fresh.get());
  EXPECT_EQ(map.invariantViolation(), "");
  EXPECT_EQ(interned(map, Module{"org", "a"}).get(), fresh.get());
}

TEST(InternMap, EntriesOfGoneInstancesArePurgedByLaterWrites) {
  InternMap<Module, CollidingHash> map;  // one shard takes every entry
  for (int i = 0; i < 1000; ++i) interned(map, Module{"gone", std::to_string(i)});
  std::vector<std::shared_ptr<const Module>> kept;
  for (int i = 0; i < 10; ++i) kept.push_back(interned(map, Module{"kept", std::to_string(i)}));
  EXPECT_LT(map.size(), 100u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(map.get(Module{"kept", std::to_string(i)}), kept[i]);
}

// A value interned and released again and again keeps one entry, not a
// chain of dead ones each lookup of it would walk.
TEST(InternMap, InterningAgainReplacesTheGoneInstancesEntry) {
  InternMap<Module, ModuleHash> map;
  for (int i = 0; i < 100; ++i) interned(map, Module{"org", "again"});
  EXPECT_EQ(map.size(), 1u);
}

TEST(InternMap, PutIfAbsentKeepsTheLiveInstance) {
  InternMap<Module, ModuleHash> map;
  auto stored = std::make_shared<const Module>(Module{"o", "n"});
  EXPECT_EQ(map.putIfAbsent(stored), nullptr);
  EXPECT_EQ(map.putIfAbsent(std::make_shared<const Module>(Module{"o", "n"})), stored);
  EXPECT_EQ(map.invariantViolation(), "");
  EXPECT_EQ(map.get(Module{"o", "n"}), stored);
}

// A value looked up from its parts before it is built: the live instance
// under the hash that matches, never one of another hash, nor a gone one.
TEST(InternMap, FindMatchesLiveInstancesUnderTheHash) {
  InternMap<Module, ModuleHash> map;
  auto held = interned(map, Module{"o", "held"});
  const std::size_t hash = ModuleHash{}(*held);
  const auto named = [](std::string name) { return [name](const Module& live) { return live.name == name; }; };
  EXPECT_EQ(map.find(hash, named("held")), held);
  EXPECT_EQ(map.find(hash, named("other")), nullptr);
  EXPECT_EQ(map.find(hash + 1, named("held")), nullptr);
  const std::size_t goneHash = ModuleHash{}(Module{"o", "gone"});
  interned(map, Module{"o", "gone"});
  EXPECT_EQ(map.find(goneHash, named("gone")), nullptr);
}

// Built only when no live instance matches: a held one answers, a gone one
// is built again and takes over its slot.
TEST(InternMap, FindOrAddBuildsOnlyWhenNoLiveInstanceMatches) {
  InternMap<Module, ModuleHash> map;
  int built = 0;
  const auto intern = [&](const std::string& name) {
    const Module value{"o", name};
    auto instance = map.findOrAdd(
        ModuleHash{}(value), [&](const Module& live) { return live == value; },
        [&] {
          ++built;
          return std::make_shared<const Module>(value);
        });
    EXPECT_EQ(map.invariantViolation(), "");
    return instance;
  };
  const auto held = intern("held");
  EXPECT_EQ(intern("held"), held);
  EXPECT_EQ(built, 1);
  intern("gone");
  EXPECT_EQ(built, 2);
  const auto again = intern("gone");
  EXPECT_EQ(built, 3);
  EXPECT_EQ(map.get(Module{"o", "gone"}), again);
  EXPECT_EQ(map.size(), 2u);
}

// Enough values to grow every shard many times over, half of them dropped
// on the way: the held ones stay found, the dropped ones are purged.
TEST(InternMap, HeldInstancesSurviveTheShardsBeingRebuilt) {
  InternMap<Module, ModuleHash> map;
  constexpr int kValues = 20000;
  std::vector<std::shared_ptr<const Module>> held;
  for (int i = 0; i < kValues; ++i) {
    auto instance = cacheMethod(map, Module{"o", std::to_string(i)});
    if (i % 2 == 0) held.push_back(std::move(instance));
    // Checked at intervals: the whole table after each would make the test
    // quadratic.
    if (i % 997 == 0) {
      ASSERT_EQ(map.invariantViolation(), "") << i;
    }
  }
  for (int i = 0; i < kValues; ++i) {
    const auto found = map.get(Module{"o", std::to_string(i)});
    if (i % 2 == 0) {
      EXPECT_EQ(found, held[i / 2]) << i;
    } else {
      EXPECT_EQ(found, nullptr) << i;
    }
  }
  EXPECT_LT(map.size(), kValues * 3u / 4);
}

// Hashes 0 and 1 share a slot key inside the table; equality still tells
// their values apart.
TEST(InternMap, ValuesHashingToZeroAndOneStayDistinct) {
  struct ByName {
    std::size_t operator()(const Module& m) const { return m.name == "zero" ? 0 : 1; }
  };
  InternMap<Module, ByName> map;
  auto zero = interned(map, Module{"o", "zero"});
  auto one = interned(map, Module{"o", "one"});
  EXPECT_NE(zero, one);
  EXPECT_EQ(map.get(Module{"o", "zero"}), zero);
  EXPECT_EQ(map.get(Module{"o", "one"}), one);
  EXPECT_EQ(map.find(0, [](const Module& live) { return live.name == "zero"; }), zero);
}

}  // namespace
}  // namespace dirizada::containers
