/*
 * Tests a set of excluded modules that is split into three buckets: whole organizations, names
 * under whatever organization, and exact pairs, with two shared instances for excluding nothing
 * and everything. A value is built from pairs, then combined by join or plus, compared by
 * subsetOf, or rewritten by map. join removes pairs that the other side's buckets cover, while
 * apply and plus keep them. plus may also refer to a large base instead of copying it, so many
 * checks compare such a value with a flat one made from all the pairs at once.
 */
#include "dirizada/core/minimized_exclusions.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace dirizada::core {
namespace {

using Pair = MinimizedExclusions::Pair;

// A "*" on either side stands for anything there, and it decides the bucket the pair goes to.
Pair pair(std::string organization, std::string name) {
  return Pair(Organization(std::move(organization)), ModuleName(std::move(name)));
}

MinimizedExclusions of(std::set<Pair> pairs) { return MinimizedExclusions::apply(pairs); }

TEST(MinimizedExclusions, MinimizationSortsPairsIntoBucketsOrCollapses) {
  const MinimizedExclusions none = of({});
  EXPECT_TRUE(none.sameInstance(MinimizedExclusions::zero()));
  EXPECT_TRUE(none.isEmpty());
  EXPECT_EQ(none.size(), 0);
  EXPECT_TRUE(none.toSet().empty());
  // The call answers true when a module is kept, so excluding nothing accepts this one.
  EXPECT_TRUE(none.apply(Organization("a"), ModuleName("b")));

  // The pair of two stars swallows whatever stands beside it: {a:b, *:*} collapses to the shared
  // instance with size 1.
  for (const std::set<Pair>& pairs : {std::set<Pair>{pair("*", "*")}, std::set<Pair>{pair("a", "b"), pair("*", "*")}}) {
    const MinimizedExclusions all = of(pairs);
    EXPECT_TRUE(all.sameInstance(MinimizedExclusions::one()));
    EXPECT_EQ(all.size(), 1);
    EXPECT_EQ(all.toSet(), (std::set<Pair>{pair("*", "*")}));
    EXPECT_FALSE(all.apply(Organization("x"), ModuleName("y")));
    EXPECT_FALSE(all.isEmpty());
  }

  // The position of the star picks the bucket: a:* goes to the organizations, *:b to the names,
  // and c:d stays a pair.
  const MinimizedExclusions specific = of({pair("a", "*"), pair("*", "b"), pair("c", "d")});
  EXPECT_EQ(specific.byOrg(), (std::set<Organization>{Organization("a")}));
  EXPECT_EQ(specific.byModule(), (std::set<ModuleName>{ModuleName("b")}));
  EXPECT_EQ(specific.specific(), (std::set<Pair>{pair("c", "d")}));
  EXPECT_EQ(specific.size(), 3);
  // The first three modules are rejected by one bucket each. c:x passes because c is excluded only
  // together with d, and a*:x passes because the organization a is matched as whole text, not as a
  // prefix.
  const std::vector<std::pair<Pair, bool>> tests{{pair("a", "x"), false},
                                                 {pair("x", "b"), false},
                                                 {pair("c", "d"), false},
                                                 {pair("c", "x"), true},
                                                 {pair("a*", "x"), true}};
  for (const auto& [module, accepted] : tests) {
    EXPECT_EQ(specific.apply(module.first, module.second), accepted)
        << module.first.value() << ":" << module.second.value();
  }

  // Building from pairs drops nothing here: a:b stays next to a:*, which already covers it, so the
  // size is 2 and a round trip through toSet gives an equal value.
  const MinimizedExclusions redundant = of({pair("a", "*"), pair("a", "b")});
  EXPECT_EQ(redundant.size(), 2);
  EXPECT_EQ(redundant.toSet(), (std::set<Pair>{pair("a", "*"), pair("a", "b")}));
  EXPECT_EQ(of(redundant.toSet()), redundant);
}

TEST(MinimizedExclusions, JoinIsTheUnionAndKeepsInstancesWhereItCan) {
  const MinimizedExclusions& zero = MinimizedExclusions::zero();
  const MinimizedExclusions& one = MinimizedExclusions::one();
  const MinimizedExclusions exact = of({pair("a", "b")});
  const MinimizedExclusions wholeOrg = of({pair("a", "*")});
  const MinimizedExclusions joined = exact.join(wholeOrg);
  EXPECT_EQ(joined.byOrg(), (std::set<Organization>{Organization("a")}));
  // The other side's bucket for organization a covers a:b, so the pair is gone from the result.
  EXPECT_TRUE(joined.specific().empty());

  const MinimizedExclusions redundant = of({pair("a", "*"), pair("a", "b")});
  // Joining with the empty value returns the other side as it is, so even its redundant pair
  // survives.
  EXPECT_TRUE(redundant.join(zero).sameInstance(redundant));
  EXPECT_TRUE(zero.join(redundant).sameInstance(redundant));
  // Each side's redundant pair goes because of the other side's bucket.
  const MinimizedExclusions self = redundant.join(of({pair("a", "*"), pair("a", "b")}));
  // Both sides hold a:* and a:b. The pair is dropped from each and the two equal organizations
  // merge, which leaves one entry and a value unequal to redundant.
  EXPECT_EQ(self.size(), 1);
  EXPECT_NE(self, redundant);

  EXPECT_TRUE(exact.join(one).sameInstance(one));
  EXPECT_TRUE(one.join(exact).sameInstance(one));
  EXPECT_TRUE(one.join(zero).sameInstance(one));
  // Unlike the joins with zero and one, a join of two specific values builds a new instance even
  // when its content is the same.
  EXPECT_FALSE(exact.join(exact).sameInstance(exact));
  EXPECT_EQ(exact.join(exact), exact);
}

// The first set is taken by value, so the insertion leaves the caller's set alone.
std::set<Pair> unionOf(std::set<Pair> a, const std::set<Pair>& b) {
  a.insert(b.begin(), b.end());
  return a;
}

// A value that shares its base's entries must answer everything the value
// of all its pairs together answers.
void expectSameAnswers(const MinimizedExclusions& shared, const MinimizedExclusions& flat) {
  // Equality is asked from both sides, because the two values may store the same entries
  // differently and either one can be the receiver.
  EXPECT_EQ(shared, flat);
  EXPECT_EQ(flat, shared);
  EXPECT_EQ(shared.hash(), flat.hash());
  EXPECT_EQ(shared.size(), flat.size());
  EXPECT_EQ(shared.toString(), flat.toString());
  EXPECT_EQ(shared.toSet(), flat.toSet());
  EXPECT_EQ(shared.hasProperties(), flat.hasProperties());
  EXPECT_TRUE(shared.subsetOf(flat));
  EXPECT_TRUE(flat.subsetOf(shared));
  for (const auto& [organization, name] :
       std::vector<Pair>{pair("a", "b"), pair("a", "x"), pair("x", "b"), pair("o7", "z"), pair("z", "m7"),
                         pair("p7", "q7"), pair("p7", "q8"), pair("${g}", "n"), pair("c", "d")}) {
    // The modules hit each bucket, in the added part as well as in the base: o7:z falls to an
    // organization, z:m7 to a name and p7:q7 to a pair, while p7:q8 is a near miss that must be
    // kept.
    EXPECT_EQ(shared.apply(organization, name), flat.apply(organization, name))
        << organization.value() << ":" << name.value();
  }
  // This value overlaps both the base, through m7, and the pairs added in the cases, through a and
  // c:d, so the join has to look in both parts.
  const MinimizedExclusions other = of({pair("a", "*"), pair("*", "m7"), pair("c", "d"), pair("o3", "q")});
  EXPECT_EQ(shared.join(other), flat.join(other));
  EXPECT_EQ(other.join(shared), other.join(flat));
  EXPECT_EQ(shared.subsetOf(other), flat.subsetOf(other));
  EXPECT_EQ(other.subsetOf(shared), other.subsetOf(flat));
  // Renaming a to o7 makes an added entry meet one that the large base already holds, so
  // duplicates across the two parts have to merge.
  const auto rename = [](const std::string& text) { return text == "a" ? std::string("o7") : text; };
  EXPECT_EQ(shared.map(rename), flat.map(rename));
}

// A base of many organizations, names and pairs, large enough to be shared.
std::set<Pair> manyPairs() {
  std::set<Pair> pairs;
  // Ten rounds of three pairs give 30 entries, ten in each bucket: o0 to o9, m0 to m9, and p0:q0
  // to p9:q9.
  for (int i = 0; i < 10; ++i) {
    const std::string n = std::to_string(i);
    pairs.insert({pair("o" + n, "*"), pair("*", "m" + n), pair("p" + n, "q" + n)});
  }
  return pairs;
}

TEST(MinimizedExclusions, PlusAnswersAsTheValueOfAllPairs) {
  const struct {
    const char* name;
    std::set<Pair> base;
    std::set<Pair> more;
  } cases[] = {
      {"nothing added", manyPairs(), {}},
      {"to nothing", {}, {pair("a", "b")}},
      {"everything added", manyPairs(), {pair("*", "*")}},
      {"to everything", {pair("*", "*")}, {pair("a", "b")}},
      {"a pair of each bucket to a large base", manyPairs(), {pair("a", "*"), pair("*", "b"), pair("c", "d")}},
      {"pairs the base holds already", manyPairs(), {pair("o7", "*"), pair("p7", "q7"), pair("a", "b")}},
      {"only pairs the base holds", manyPairs(), {pair("o7", "*"), pair("*", "m3")}},
      {"a pair its base's bucket covers, kept as a pair", manyPairs(), {pair("o7", "z")}},
      {"a property", manyPairs(), {pair("${g}", "n")}},
      {"more than the base holds", {pair("a", "b")}, manyPairs()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const MinimizedExclusions base = of(c.base);
    // The left value is extended from the base, and the right one is built in one go from the
    // union, so it serves as the reference.
    expectSameAnswers(base.plus(c.more), of(unionOf(c.base, c.more)));
  }

  // Values on one base differ by their own parts alone, and layers pile up.
  const MinimizedExclusions base = of(manyPairs());
  const MinimizedExclusions first = base.plus({pair("a", "b")});
  const MinimizedExclusions second = base.plus({pair("a", "c")});
  // Both values have 31 entries, 30 of them from the same base. A comparison that stopped at the
  // shared base would call them equal.
  EXPECT_NE(first, second);
  EXPECT_FALSE(first.subsetOf(second));
  EXPECT_TRUE(base.subsetOf(first));
  EXPECT_FALSE(first.subsetOf(base));
  EXPECT_EQ(first, base.plus({pair("a", "b")}));
  std::set<Pair> all = manyPairs();
  MinimizedExclusions layered = base;
  for (int i = 0; i < 8; ++i) {
    const std::set<Pair> more{pair("l" + std::to_string(i), "*")};
    // Each round extends the result of the one before, and all receives the same pair, so the last
    // round compares 38 entries. Checking inside the loop covers each depth along the way.
    layered = layered.plus(more);
    all = unionOf(all, more);
    SCOPED_TRACE(i);
    expectSameAnswers(layered, of(all));
  }
}

TEST(MinimizedExclusions, PlusSharesALargerBaseInsteadOfCopyingIt) {
  const MinimizedExclusions base = of(manyPairs());
  const MinimizedExclusions extended = base.plus({pair("a", "b"), pair("o7", "*")});
  // The base holds o7:* already, so only a:b counts as the value's own entry.
  EXPECT_EQ(extended.ownSize(), 1);
  ASSERT_TRUE(extended.base().has_value());
  EXPECT_TRUE(extended.base()->sameInstance(base));
  // When every added pair is already present, the base itself comes back rather than an empty
  // layer on top of it.
  EXPECT_TRUE(base.plus({pair("o7", "*")}).sameInstance(base));
  // A small value is copied whole: a lookup then reads one set per bucket.
  const MinimizedExclusions small = of({pair("a", "b")}).plus(manyPairs());
  EXPECT_FALSE(small.base().has_value());
  // One entry extended by 30 gives 31, all of them its own, since there is no base to refer to.
  EXPECT_EQ(small.ownSize(), small.size());
}

TEST(MinimizedExclusions, SubsetIsStructuralPerBucket) {
  const MinimizedExclusions& zero = MinimizedExclusions::zero();
  const MinimizedExclusions& one = MinimizedExclusions::one();
  const MinimizedExclusions exact = of({pair("a", "b")});
  const MinimizedExclusions wholeOrg = of({pair("a", "*")});
  const MinimizedExclusions both = of({pair("a", "b"), pair("c", "*")});
  for (const MinimizedExclusions* value : {&zero, &one, &exact, &wholeOrg, &both}) {
    EXPECT_TRUE(value->subsetOf(*value));
    EXPECT_TRUE(zero.subsetOf(*value));
  }
  // Being a subset is about stored entries, not about which modules are excluded. one excludes a:b
  // too, but does not hold that pair, so the answer is false.
  EXPECT_FALSE(exact.subsetOf(one));
  EXPECT_FALSE(one.subsetOf(exact));
  EXPECT_FALSE(one.subsetOf(zero));
  EXPECT_FALSE(exact.subsetOf(zero));
  // The same holds inside the buckets: a:* covers a:b in effect, yet the pair bucket of wholeOrg
  // is empty.
  EXPECT_FALSE(exact.subsetOf(wholeOrg));
  EXPECT_TRUE(exact.subsetOf(both));
  EXPECT_FALSE(both.subsetOf(exact));
}

TEST(MinimizedExclusions, MapAppliesTheFunctionWithoutMinimizingAgain) {
  const auto star = [](const std::string& text) { return text == "a" ? std::string("*") : text; };
  const MinimizedExclusions mapped = of({pair("a", "*")}).map(star);
  // After the mapping the star is plain text in the organization bucket. The value does not turn
  // into one(), and it excludes just the organization that is literally named "*".
  EXPECT_EQ(mapped.byOrg(), (std::set<Organization>{Organization("*")}));
  EXPECT_FALSE(mapped.apply(Organization("*"), ModuleName("x")));
  EXPECT_TRUE(mapped.apply(Organization("other"), ModuleName("x")));

  const MinimizedExclusions specific = of({pair("${g}", "b"), pair("c", "*")});
  const MinimizedExclusions same = specific.map([](const std::string& text) { return text; });
  EXPECT_EQ(same, specific);
  // A function that changes nothing still yields a new instance, so callers cannot use
  // sameInstance to detect that.
  EXPECT_FALSE(same.sameInstance(specific));
  // The two shared values have no entries to rewrite and come back as they are, whatever the
  // function does.
  EXPECT_TRUE(MinimizedExclusions::zero().map(star).sameInstance(MinimizedExclusions::zero()));
  EXPECT_TRUE(MinimizedExclusions::one().map(star).sameInstance(MinimizedExclusions::one()));
  // Entries that become equal merge.
  EXPECT_EQ(of({pair("x", "1"), pair("y", "1")}).map([](const std::string& t) { return t == "y" ? "x" : t; }).size(),
            1);
}

TEST(MinimizedExclusions, PropertiesEqualityAndText) {
  // A property may sit in whichever bucket: here first in a pair, then in a name.
  EXPECT_TRUE(of({pair("${g}", "b")}).hasProperties());
  EXPECT_TRUE(of({pair("*", "${n}")}).hasProperties());
  EXPECT_FALSE(of({pair("a", "b"), pair("c", "*")}).hasProperties());
  EXPECT_FALSE(MinimizedExclusions::zero().hasProperties());

  EXPECT_EQ(of({pair("a", "b")}), of({pair("a", "b")}));
  EXPECT_EQ(of({pair("a", "b")}).hash(), of({pair("a", "b")}).hash());
  // The same text in different buckets excludes different modules, so these are unequal.
  EXPECT_NE(of({pair("a", "*")}), of({pair("*", "a")}));
  EXPECT_NE(MinimizedExclusions::zero(), MinimizedExclusions::one());

  EXPECT_EQ(MinimizedExclusions::zero().toString(), "MinimizedExclusions(ExcludeNone)");
  EXPECT_EQ(MinimizedExclusions::one().toString(), "MinimizedExclusions(ExcludeAll)");
  EXPECT_EQ(of({pair("a", "*"), pair("*", "b"), pair("c", "d")}).toString(),
            "MinimizedExclusions(ExcludeSpecific(Set(Organization(a)), Set(ModuleName(b)), "
            "Set((Organization(c),ModuleName(d)))))");
}

}  // namespace
}  // namespace dirizada::core
