#include "dirizada/core/dependency_set.h"

#include <gtest/gtest.h>

#include <string>

#include "dirizada/core/dependency.h"
#include "dirizada/core/module.h"

namespace dirizada::core {
namespace {

using Members = std::vector<DependencySet::Member>;

// What setValues takes; the caller keeps the dependencies alive.
std::vector<const Dependency*> addresses(const Members& dependencies) {
  std::vector<const Dependency*> result;
  for (const auto& dependency : dependencies) result.push_back(dependency.get());
  return result;
}

std::shared_ptr<const Dependency> dependency(std::string name, std::set<MinimizedExclusions::Pair> exclusions = {},
                                             std::string version = "1.0") {
  return Dependency::apply({Module::apply(Organization("org"), ModuleName(std::move(name))),
                            version::VersionConstraint::apply(std::move(version))})
      ->withMinimizedExclusions(MinimizedExclusions::apply(exclusions));
}

const MinimizedExclusions::Pair kA{Organization("a"), ModuleName("*")};
const MinimizedExclusions::Pair kB{Organization("b"), ModuleName("*")};
const MinimizedExclusions::Pair kAx{Organization("a"), ModuleName("x")};
const MinimizedExclusions::Pair kAll{Organization("*"), ModuleName("*")};

TEST(DependencySet, AMemberExcludingLessCoversOnlyItsOwnGroup) {
  const DependencySet set = DependencySet::empty().add({dependency("lib")});
  EXPECT_TRUE(set.covers(dependency("lib", {kA})));
  EXPECT_TRUE(set.covers(dependency("lib", {kA, kB})));
  EXPECT_FALSE(set.covers(dependency("lib", {}, "2.0")));  // another version is another group
  EXPECT_FALSE(set.covers(dependency("other")));
  EXPECT_FALSE(DependencySet::empty().covers(dependency("lib")));
  // Structural: excluding only (a, x) does not cover excluding all of a.
  EXPECT_FALSE(DependencySet::empty().add({dependency("lib", {kAx})}).covers(dependency("lib", {kA})));
  EXPECT_FALSE(DependencySet::empty().add({dependency("lib", {kAll})}).covers(dependency("lib", {kA})));
}

TEST(DependencySet, ALaterRootNeverTakesOverEarlierOnes) {
  const auto d0 = dependency("lib");
  const auto d1 = dependency("lib", {kA});
  const DependencySet lessFirst = DependencySet::empty().add({d0, d1});
  EXPECT_EQ(lessFirst.minimizedSet(), addresses({d0}));
  const DependencySet moreFirst = DependencySet::empty().add({d1}).add({d0});
  EXPECT_EQ(moreFirst.minimizedSet(), addresses({d1, d0}));
  EXPECT_EQ(lessFirst, moreFirst);
  EXPECT_EQ(lessFirst.groupCount(), 1U);
}

TEST(DependencySet, RemovingARootHangsItsMembersAgain) {
  const auto root = dependency("lib");
  const auto c1 = dependency("lib", {kA});
  const auto c2 = dependency("lib", {kB});
  const auto other = dependency("other");
  const DependencySet full = DependencySet::empty().add({root, c1, c2, other});
  EXPECT_EQ(full.minimizedSet(), addresses({root, other}));
  const DependencySet without = full.setValues(addresses({c1, c2, other}));
  EXPECT_EQ(without.minimizedSet(), addresses({c1, c2, other}));
  EXPECT_EQ(without.size(), 3U);
  EXPECT_EQ(full.size(), 4U);  // untouched
  const DependencySet alone = without.setValues(addresses({c1, c2}));
  EXPECT_EQ(alone.groupCount(), 1U);
  EXPECT_TRUE(alone.containsModule(c1->module()));
  EXPECT_FALSE(alone.containsModule(other->module()));
}

// A member that excludes nothing and is alone in its group is kept without
// a group of its own: members arriving beside it, in the same update or a
// later one, hang under it, and once they go it is alone again.
TEST(DependencySet, APlainMemberTakesOthersOfItsGroupAndGivesThemBack) {
  const auto lib = dependency("lib");
  const auto libA = dependency("lib", {kA});
  const auto libAB = dependency("lib", {kA, kB});
  struct Case {
    const char* name;
    DependencySet set;
    Members roots;
    std::size_t groups;
  };
  const DependencySet plain = DependencySet::empty().add({lib});
  const DependencySet joined = plain.add({libA});
  const Case cases[] = {
      {"plain", plain, {lib}, 1},
      {"joined later", joined, {lib}, 1},
      {"joined in one update", DependencySet::empty().add({lib, libA}), {lib}, 1},
      {"left again", joined.setValues(addresses({lib})), {lib}, 1},
      {"plain member gone", joined.setValues(addresses({libA})), {libA}, 1},
      {"beside another group", joined.add({dependency("other")}), {lib, dependency("other")}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.set.minimizedSet(), addresses(c.roots));
    EXPECT_EQ(c.set.groupCount(), c.groups);
    EXPECT_TRUE(c.set.covers(libAB));
    EXPECT_TRUE(c.set.covers(libA));
    EXPECT_TRUE(c.set.containsModule(lib->module()));
  }
  const DependencySet left = joined.setValues(addresses({lib}));
  EXPECT_TRUE(left.covers(libA));
  EXPECT_FALSE(left.contains(libA.get()));
  EXPECT_FALSE(joined.setValues(addresses({libA})).covers(lib));
  EXPECT_EQ(left, plain);
}

TEST(DependencySet, UnchangedUpdatesGiveTheSameSet) {
  const DependencySet one = DependencySet::empty().add({dependency("a"), dependency("b"), dependency("b")});
  EXPECT_EQ(one.size(), 2U);
  EXPECT_TRUE(one.add({dependency("a")}).sameInstance(one));
  EXPECT_TRUE(one.setValues(addresses({dependency("b"), dependency("a")})).sameInstance(one));
  // Values that begin with the members, in order, and repeat one of them.
  EXPECT_TRUE(one.setValues(addresses({dependency("a"), dependency("b"), dependency("a")})).sameInstance(one));
  EXPECT_EQ(one.setValues(addresses({dependency("a"), dependency("b"), dependency("c"), dependency("b")})).members(),
            (Members{dependency("a"), dependency("b"), dependency("c")}));
  EXPECT_EQ(one.members(), (Members{dependency("a"), dependency("b")}));
  EXPECT_FALSE(one == DependencySet::empty());
  EXPECT_EQ(one.setValues({}), DependencySet::empty());
}

// Sets are equal by their members alone, however each was reached: a set an
// update made, the set it was made from, and sets built afresh.
TEST(DependencySet, EqualityIsByMembersWhateverTheHistory) {
  const auto a = dependency("a");
  const auto b = dependency("b");
  const auto d = dependency("d");
  const DependencySet ab = DependencySet::empty().add({a, b});
  const DependencySet ad = ab.setValues(addresses({a, d}));
  const struct {
    const char* name;
    DependencySet left;
    DependencySet right;
    bool equal;
  } cases[] = {
      {"an update of the same size and its start", ad, ab, false},
      {"its start and the update", ab, ad, false},
      {"an update and the same members added afresh", ad, DependencySet::empty().add({d, a}), true},
      {"updates back to the start", ad.setValues(addresses({b, a})), ab, true},
      {"sets of one size with other members", DependencySet::empty().add({b}), DependencySet::empty().add({d}), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.left == c.right, c.equal) << c.name;
    if (c.equal) {
      EXPECT_EQ(c.left.hash(), c.right.hash()) << c.name;
    }
  }
}

TEST(DependencySet, TextNamesTheMembersAndTheGroupCount) {
  EXPECT_EQ(DependencySet::empty().toString(), "DependencySet(Set(), 0 groups)");
  EXPECT_EQ(DependencySet::empty().add({dependency("a")}).toString(),
            "DependencySet(Set(" + dependency("a")->toString() + "), 1 groups)");
}

// A set changed by setValues takes its order and roots from the set it
// changes when that one had them: it must give what a set reached by the
// same changes, whose order and roots nobody asked for on the way, gives.
TEST(DependencySet, SetValuesPassesOnOrderAndRootsAsComputedAfresh) {
  const auto a = dependency("a");
  const auto b = dependency("b");
  const auto lib = dependency("lib");
  const auto libA = dependency("lib", {kA});
  const auto libB = dependency("lib", {kB});
  const auto other = dependency("other");
  const auto late = dependency("late");
  struct Step {
    const char* name;
    Members values;
  };
  const Step steps[] = {
      {"roots added", {a, lib}},
      {"a covered member and a root added", {a, lib, libA, b}},
      {"a root removed, its members hung again", {a, libA, b, libB}},
      {"added after a removal", {libB, a, libA, b, other}},
      {"reordered values change no order", {other, b, libA, a, libB, late}},
      {"all but one removed", {late}},
  };
  DependencySet asked = DependencySet::empty();
  for (std::size_t at = 0; at < std::size(steps); ++at) {
    SCOPED_TRACE(steps[at].name);
    asked.members();
    asked.minimizedSet();
    const DependencySet before = asked;
    asked = asked.setValues(addresses(steps[at].values));
    // The members it kept, in their order, then the ones it added.
    const std::vector<const Dependency*>* added = asked.addedTo(before);
    ASSERT_NE(added, nullptr);
    std::vector<const Dependency*> rebuilt;
    for (const auto& member : before.members()) {
      if (asked.contains(member.get())) rebuilt.push_back(member.get());
    }
    rebuilt.insert(rebuilt.end(), added->begin(), added->end());
    std::vector<const Dependency*> members;
    for (const auto& member : asked.members()) members.push_back(member.get());
    EXPECT_EQ(members, rebuilt);
    // A set made by add has nothing computed, unlike the shared empty set.
    DependencySet unasked = DependencySet::empty().add({dependency("seed")});
    for (std::size_t replayed = 0; replayed <= at; ++replayed)
      unasked = unasked.setValues(addresses(steps[replayed].values));
    EXPECT_EQ(asked.members(), unasked.members());
    EXPECT_EQ(asked.minimizedSet(), unasked.minimizedSet());
  }
  EXPECT_EQ(asked.members(), (Members{late}));
  EXPECT_TRUE(asked.addedTo(asked)->empty());
  EXPECT_EQ(asked.addedTo(DependencySet::empty().add({late})), nullptr);
}

// The lists of a set hold addresses: the set alone must keep its members
// alive once the sets it came from and the caller's handles are gone, and
// let go of those it dropped.
TEST(DependencySet, SetValuesKeepsItsMembersAliveAndLetsDroppedOnesGo) {
  const char* const names[] = {"a", "b", "c", "d"};
  std::vector<std::weak_ptr<const Dependency>> watched;
  DependencySet set = DependencySet::empty();
  {
    Members handles;
    for (const char* name : names) {
      handles.push_back(dependency(name));
      watched.push_back(handles.back());
    }
    set = DependencySet::empty().add({handles[0]});
    set = set.setValues(addresses({handles[0], handles[1]}));
    set = set.setValues(addresses({handles[0], handles[1], handles[2]}));
  }
  const auto alive = [&] {
    std::vector<bool> result;
    for (const auto& member : watched) result.push_back(!member.expired());
    return result;
  };
  EXPECT_EQ(alive(), (std::vector<bool>{true, true, true, false}));
  EXPECT_EQ(set.minimizedSet().size(), 3U);
  for (std::size_t at = 0; at < 3; ++at) EXPECT_EQ(set.minimizedSet()[at], watched[at].lock().get());

  set = set.setValues(addresses({watched[1].lock(), watched[2].lock()}));
  EXPECT_EQ(alive(), (std::vector<bool>{false, true, true, false}));
  set = set.setValues(addresses({watched[1].lock()}));
  EXPECT_EQ(alive(), (std::vector<bool>{false, true, false, false}));
}

}  // namespace
}  // namespace dirizada::core
