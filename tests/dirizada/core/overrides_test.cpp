#include "dirizada/core/overrides.h"

#include <gtest/gtest.h>

#include <string>

namespace dirizada::core {
namespace {

using Key = DependencyManagement::Key;
using Values = DependencyManagement::Values;
using Map = DependencyManagement::Map;
using version::VersionConstraint;

Key key(std::string name, std::string classifier = "") {
  return Key(Organization("org"), ModuleName(std::move(name)), Type::jar, Classifier(std::move(classifier)));
}

Values values(std::string config, std::string version, bool global = false) {
  return Values(Configuration(std::move(config)), VersionConstraint::apply(std::move(version)),
                MinimizedExclusions::zero(), false, global);
}

const auto kIdentity = [](const Key& k, const Values& v) { return std::pair(k, v); };

TEST(Overrides, ApplyDropsEmptyEntriesAndSharesEmpty) {
  EXPECT_TRUE(Overrides::apply({}).sameInstance(Overrides::empty()));
  EXPECT_TRUE(Overrides::apply({{key("a"), values("", "", true)}}).sameInstance(Overrides::empty()));
  const Overrides kept = Overrides::apply({{key("a"), values("", "")}, {key("b"), values("compile", "")}});
  EXPECT_EQ(kept.entries(), (Map{{key("b"), values("compile", "")}}));
  EXPECT_TRUE(kept.contains(key("b")));
  EXPECT_FALSE(kept.contains(key("a")));
  EXPECT_EQ(kept.get(key("b")), values("compile", ""));
  EXPECT_EQ(kept.get(key("a")), std::nullopt);
  EXPECT_TRUE(Overrides::empty().isEmpty());
  EXPECT_TRUE(kept.nonEmpty());
}

TEST(Overrides, AddMergesEarlierFirstAndKeepsASingleArgument) {
  EXPECT_TRUE(Overrides::add({}).sameInstance(Overrides::empty()));
  EXPECT_TRUE(Overrides::add({Overrides::empty(), Overrides::empty()}).sameInstance(Overrides::empty()));
  const Overrides compile = Overrides::apply({{key("k"), values("compile", "")}});
  const Overrides runtime = Overrides::apply({{key("k"), values("runtime", "1.0")}});
  EXPECT_TRUE(Overrides::add({Overrides::empty(), compile, Overrides::empty()}).sameInstance(compile));
  EXPECT_EQ(Overrides::add({compile, runtime}).get(key("k")), values("compile", "1.0"));
  EXPECT_EQ(Overrides::add({runtime, compile}).get(key("k")), values("runtime", "1.0"));
}

// Each subset of the entries is its own view, found again by the entries it
// keeps, not by how many.
TEST(Overrides, FiltersKeepingOtherEntriesGiveTheirOwnViews) {
  const Overrides two = Overrides::apply({{key("a"), values("compile", "1")}, {key("b"), values("runtime", "2")}});
  const auto keeping = [](const char* name) { return [name](const Key& k, const Values&) { return k == key(name); }; };
  const Overrides onlyA = two.filter(keeping("a"));
  const Overrides onlyB = two.filter(keeping("b"));
  EXPECT_EQ(onlyA.entries(), (Map{{key("a"), values("compile", "1")}}));
  EXPECT_EQ(onlyB.entries(), (Map{{key("b"), values("runtime", "2")}}));
  EXPECT_TRUE(two.filter(keeping("a")).sameInstance(onlyA));
  EXPECT_TRUE(two.filter(keeping("b")).sameInstance(onlyB));
}

TEST(Overrides, FilterMapAndMapMapGiveTheSameValueWhenNothingChanges) {
  const Overrides two = Overrides::apply({{key("a"), values("compile", "1")}, {key("b"), values("runtime", "2")}});
  EXPECT_TRUE(two.filter([](const Key&, const Values&) { return true; }).sameInstance(two));
  EXPECT_TRUE(two.map(kIdentity).sameInstance(two));
  EXPECT_TRUE(two.mapMap([](const Map&) { return std::optional<Map>(); }).sameInstance(two));
  EXPECT_TRUE(two.filter([](const Key&, const Values&) { return false; }).sameInstance(Overrides::empty()));
  EXPECT_TRUE(two.map([](const Key& k, const Values&) { return std::pair(k, values("", "")); })
                  .sameInstance(Overrides::empty()));
  const Overrides merged = two.map([](const Key&, const Values& v) { return std::pair(key("same"), v); });
  EXPECT_EQ(merged.entries().size(), 1u);
  const Overrides replaced = two.mapMap([](const Map&) {
    return std::optional<Map>(Map{{key("c"), values("x", "")}});
  });
  EXPECT_EQ(replaced.entries(), (Map{{key("c"), values("x", "")}}));
}

TEST(Overrides, GlobalViews) {
  const Overrides mixed = Overrides::apply({{key("a"), values("compile", "1", true)}, {key("b"), values("", "2")}});
  EXPECT_EQ(mixed.global().entries(), (Map{{key("a"), values("compile", "1", true)}}));
  EXPECT_TRUE(Overrides::apply({{key("b"), values("", "2")}}).global().sameInstance(Overrides::empty()));

  const Overrides enforced = mixed.enforceGlobalStrictVersions();
  EXPECT_EQ(enforced.entries(), (Map{{key("a"), values("compile", "1", true)}, {key("b"), values("", "2", true)}}));
  EXPECT_TRUE(enforced.global().sameInstance(enforced));
  EXPECT_TRUE(enforced.enforceGlobalStrictVersions().sameInstance(enforced));
  EXPECT_TRUE(mixed.enforceGlobalStrictVersions().sameInstance(enforced));
  EXPECT_TRUE(Overrides::empty().enforceGlobalStrictVersions().sameInstance(Overrides::empty()));
}

TEST(Overrides, PropertiesEqualityAndText) {
  EXPECT_TRUE(Overrides::apply({{key("a"), values("", "${v}")}}).hasProperties());
  EXPECT_TRUE(Overrides::apply({{key("a", "${c}"), values("", "1")}}).hasProperties());
  EXPECT_FALSE(Overrides::apply({{key("a"), values("compile", "1")}}).hasProperties());
  EXPECT_FALSE(Overrides::empty().hasProperties());

  const Map map{{key("a"), values("compile", "1")}};
  const Overrides first = Overrides::apply(map);
  const Overrides second = Overrides::apply(map);
  EXPECT_TRUE(first.sameInstance(second));
  EXPECT_EQ(first, second);
  EXPECT_EQ(first.hash(), second.hash());
  EXPECT_EQ(first.flatten(), first.entries());
  EXPECT_EQ(first.maps(), std::vector<Map>{map});
  EXPECT_EQ(Overrides::empty().toString(), "Impl(Map())");
  EXPECT_EQ(first.toString(), "Impl(Map(" + key("a").toString() + " -> " + values("compile", "1").toString() + "))");
}

}  // namespace
}  // namespace dirizada::core
