/*
 * Checks Overrides, a map from dependency keys to values in which equal contents are expected to
 * be one shared instance. Small maps go in through Overrides::apply, are merged with add or
 * narrowed and rewritten with filter, map, mapMap and the global views, and the results are
 * compared both by entries and by sameInstance. The instance checks matter as much as the content:
 * an operation that changes nothing has to give back the value it started from, and one that
 * leaves nothing has to give the shared empty value.
 */
#include "dirizada/core/overrides.h"

#include <gtest/gtest.h>

#include <string>

namespace dirizada::core {
namespace {

using Key = DependencyManagement::Key;
using Values = DependencyManagement::Values;
using Map = DependencyManagement::Map;
using version::VersionConstraint;

// Organization and type are fixed, so two keys here differ only by name or classifier.
Key key(std::string name, std::string classifier = "") {
  return Key(Organization("org"), ModuleName(std::move(name)), Type::jar, Classifier(std::move(classifier)));
}

// An empty config and an empty version together make an entry that apply drops, because the
// exclusions are fixed at zero. Tests use values("", "") for exactly that.
Values values(std::string config, std::string version, bool global = false) {
  return Values(Configuration(std::move(config)), VersionConstraint::apply(std::move(version)),
                MinimizedExclusions::zero(), false, global);
}

// Copies the value out from behind the pointer, so that results compare by content and an absent
// key reads as nullopt instead of a null pointer.
std::optional<Values> found(const Overrides& overrides, const Key& key) {
  const Values* values = overrides.get(key);
  return values != nullptr ? std::optional(*values) : std::nullopt;
}

// Rebuilds each pair with equal content, so map has to notice by comparison that nothing changed.
const auto kIdentity = [](const Key& k, const Values& v) { return std::pair(k, v); };

TEST(Overrides, ApplyDropsEmptyEntriesAndSharesEmpty) {
  EXPECT_TRUE(Overrides::apply({}).sameInstance(Overrides::empty()));
  // The global flag alone does not keep an entry: with no config and no version it is dropped, and
  // the empty map that remains is the shared instance.
  EXPECT_TRUE(Overrides::apply({{key("a"), values("", "", true)}}).sameInstance(Overrides::empty()));
  const Overrides kept = Overrides::apply({{key("a"), values("", "")}, {key("b"), values("compile", "")}});
  EXPECT_EQ(kept.entries(), (Map{{key("b"), values("compile", "")}}));
  EXPECT_TRUE(kept.contains(key("b")));
  EXPECT_FALSE(kept.contains(key("a")));
  EXPECT_EQ(found(kept, key("b")), values("compile", ""));
  EXPECT_EQ(found(kept, key("a")), std::nullopt);
  EXPECT_TRUE(Overrides::empty().isEmpty());
  EXPECT_TRUE(kept.nonEmpty());
}

TEST(Overrides, AddMergesEarlierFirstAndKeepsASingleArgument) {
  EXPECT_TRUE(Overrides::add({}).sameInstance(Overrides::empty()));
  EXPECT_TRUE(Overrides::add({Overrides::empty(), Overrides::empty()}).sameInstance(Overrides::empty()));
  const Overrides compile = Overrides::apply({{key("k"), values("compile", "")}});
  const Overrides runtime = Overrides::apply({{key("k"), values("runtime", "1.0")}});
  // Empty arguments are skipped; with one value left there is nothing to merge, and that value
  // itself comes back.
  EXPECT_TRUE(Overrides::add({Overrides::empty(), compile, Overrides::empty()}).sameInstance(compile));
  // Merging works field by field, and the earlier value wins where it has one. Here compile stays
  // and the empty version is filled with 1.0; in the swapped call runtime and 1.0 are both set
  // already, so the later value adds nothing.
  EXPECT_EQ(found(Overrides::add({compile, runtime}), key("k")), values("compile", "1.0"));
  EXPECT_EQ(found(Overrides::add({runtime, compile}), key("k")), values("runtime", "1.0"));
  // Read key by key, two values give what their merge holds.
  const Overrides other = Overrides::apply({{key("o"), values("", "2")}});
  // The pairs cover a key on both sides in either order, a key on one side only, and an empty
  // value on each side.
  const std::pair<Overrides, Overrides> pairs[] = {{compile, runtime},
                                                   {runtime, compile},
                                                   {compile, other},
                                                   {Overrides::empty(), other},
                                                   {other, Overrides::empty()}};
  for (const auto& [first, second] : pairs) {
    for (const Key& each : {key("k"), key("o"), key("absent")}) {
      // The slot is declared before the pointer and outlives the comparison, so the result can be
      // read even when it points into the slot.
      std::optional<Overrides::Values> completed;
      const Overrides::Values* added = Overrides::getAdded(first.get(each), second.get(each), completed);
      // The key "absent" is in neither value, so both ways of reading must give nullopt for it.
      EXPECT_EQ(added != nullptr ? std::optional(*added) : std::nullopt, found(Overrides::add(first, second), each))
          << each.toString();
    }
  }
}

TEST(Overrides, ConfigurationsAreTheDistinctNamedOnesInKeyOrder) {
  const Overrides overrides = Overrides::apply({{key("a"), values("test", "1")},
                                                {key("b"), values("", "1")},
                                                {key("c"), values("compile", "1")},
                                                {key("d"), values("test", "2")}});
  // The order comes from the keys, not from the configuration names: test is met at a, the unnamed
  // one at b is skipped, compile follows at c, and the second test at d is not repeated.
  EXPECT_EQ(overrides.configurations(), (std::vector<Configuration>{Configuration("test"), Configuration("compile")}));
  EXPECT_TRUE(Overrides::empty().configurations().empty());
}

// A merge is found or built from what the right value changes in the left
// one: whichever comes first, the merge and an equal value built directly
// are one instance, with the entries, hash and properties of a fresh value.
TEST(Overrides, MergesAreTheInstancesOfTheirEntries) {
  // Has neither config nor version, only an exclusion. Merged into an entry with version 1 it must
  // keep that version and add the exclusion.
  const Values excludingX(Configuration::empty, VersionConstraint::empty(),
                          MinimizedExclusions::apply({{Organization("org"), ModuleName("x")}}), false);
  const struct {
    const char* name;
    Map left;
    Map right;
    Map merged;
    bool hasProperties;
  } cases[] = {
      {"keys only on the right",
       {{key("b"), values("compile", "1")}},
       {{key("a"), values("", "2")}, {key("c"), values("", "3")}},
       {{key("a"), values("", "2")}, {key("b"), values("compile", "1")}, {key("c"), values("", "3")}},
       false},
      {"left entries completed",
       {{key("a"), values("compile", "")}, {key("b"), values("", "1")}},
       {{key("a"), values("runtime", "2")}, {key("b"), excludingX}},
       {{key("a"), values("compile", "2")},
        {key("b"),
         Values(Configuration::empty, VersionConstraint::apply("1"), excludingX.minimizedExclusions(), false)}},
       false},
      {"a completed entry loses its global flag",
       {{key("a"), values("", "1", true)}},
       {{key("a"), values("test", "2")}},
       {{key("a"), values("test", "1")}},
       false},
      {"added and completed",
       {{key("b"), values("", "1")}},
       {{key("a"), values("", "${v}")}, {key("b"), values("test", "")}},
       {{key("a"), values("", "${v}")}, {key("b"), values("test", "1")}},
       true},
      {"properties kept from the left",
       {{key("a"), values("", "${v}")}},
       {{key("c"), values("", "3")}},
       {{key("a"), values("", "${v}")}, {key("c"), values("", "3")}},
       true},
  };
  // Both orders are run because either side may be the one that creates the instance: merged
  // first, apply has to arrive at the merge's instance; built first, add has to arrive at the one
  // apply made.
  for (const bool mergedFirst : {true, false}) {
    for (const auto& c : cases) {
      const Overrides left = Overrides::apply(c.left);
      const Overrides right = Overrides::apply(c.right);
      // Optional so that it can be filled on either side of the merge and still be compared after
      // it.
      std::optional<Overrides> direct;
      if (!mergedFirst) direct = Overrides::apply(c.merged);
      const Overrides merged = Overrides::add({left, right});
      if (mergedFirst) direct = Overrides::apply(c.merged);
      EXPECT_EQ(merged.entries(), c.merged) << c.name;
      EXPECT_TRUE(merged.sameInstance(*direct)) << c.name << (mergedFirst ? ", merged first" : ", built first");
      EXPECT_EQ(merged.hasProperties(), c.hasProperties) << c.name;
      // Asking for the same merge a second time must lead to the same instance again.
      EXPECT_TRUE(Overrides::add({left, right}).sameInstance(merged)) << c.name;
    }
  }
}

// A right value that adds nothing gives the left one back, also from the
// merges kept with it.
TEST(Overrides, AMergeAddingNothingIsTheLeftValue) {
  const Overrides left = Overrides::apply({{key("a"), values("compile", "1")}, {key("b"), values("", "2")}});
  // The first right value has another config and no version, but the left entry already has both
  // fields, so nothing is taken. The second repeats the left entry exactly.
  for (const Map& right : {Map{{key("a"), values("runtime", "")}}, Map{{key("a"), values("compile", "1")}}}) {
    const Overrides rightValue = Overrides::apply(right);
    EXPECT_TRUE(Overrides::add({left, rightValue}).sameInstance(left));
    EXPECT_TRUE(Overrides::add({left, rightValue}).sameInstance(left));
  }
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
  // The predicate is a new object on each call, so the earlier view can be recognised only by what
  // the predicate keeps.
  EXPECT_TRUE(two.filter(keeping("a")).sameInstance(onlyA));
  EXPECT_TRUE(two.filter(keeping("b")).sameInstance(onlyB));
}

TEST(Overrides, FilterMapAndMapMapGiveTheSameValueWhenNothingChanges) {
  const Overrides two = Overrides::apply({{key("a"), values("compile", "1")}, {key("b"), values("runtime", "2")}});
  EXPECT_TRUE(two.filter([](const Key&, const Values&) { return true; }).sameInstance(two));
  EXPECT_TRUE(two.map(kIdentity).sameInstance(two));
  // A nullopt from the function means "no change", which differs from returning an empty map.
  EXPECT_TRUE(two.mapMap([](const Map&) { return std::optional<Map>(); }).sameInstance(two));
  EXPECT_TRUE(two.filter([](const Key&, const Values&) { return false; }).sameInstance(Overrides::empty()));
  // Entries that become empty through map are dropped as they are by apply, and with both gone the
  // shared empty value is left.
  EXPECT_TRUE(two.map([](const Key& k, const Values&) { return std::pair(k, values("", "")); })
                  .sameInstance(Overrides::empty()));
  // Both entries land on one key and collapse into one. Only the size is checked, so the test does
  // not fix which values survive.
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
  // The flag of a stays set and that of b turns from false to true; config and version are left as
  // they were.
  EXPECT_EQ(enforced.entries(), (Map{{key("a"), values("compile", "1", true)}, {key("b"), values("", "2", true)}}));
  // With every entry flagged, the global view filters nothing out and enforcing again changes
  // nothing, so both must return this very instance.
  EXPECT_TRUE(enforced.global().sameInstance(enforced));
  EXPECT_TRUE(enforced.enforceGlobalStrictVersions().sameInstance(enforced));
  EXPECT_TRUE(mixed.enforceGlobalStrictVersions().sameInstance(enforced));
  EXPECT_TRUE(Overrides::empty().enforceGlobalStrictVersions().sameInstance(Overrides::empty()));
}

TEST(Overrides, PropertiesEqualityAndText) {
  EXPECT_TRUE(Overrides::apply({{key("a"), values("", "${v}")}}).hasProperties());
  // A placeholder in the key counts too: here it is in the classifier, while the version is a
  // plain 1.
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
  // The texts of the key and the values are taken from their own toString, so this fixes only the
  // wrapper and the arrow between them.
  EXPECT_EQ(first.toString(), "Impl(Map(" + key("a").toString() + " -> " + values("compile", "1").toString() + "))");
}

}  // namespace
}  // namespace dirizada::core
