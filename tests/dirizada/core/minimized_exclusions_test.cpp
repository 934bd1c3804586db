#include "dirizada/core/minimized_exclusions.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace dirizada::core {
namespace {

using Pair = MinimizedExclusions::Pair;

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
  EXPECT_TRUE(none.apply(Organization("a"), ModuleName("b")));

  for (const std::set<Pair>& pairs : {std::set<Pair>{pair("*", "*")}, std::set<Pair>{pair("a", "b"), pair("*", "*")}}) {
    const MinimizedExclusions all = of(pairs);
    EXPECT_TRUE(all.sameInstance(MinimizedExclusions::one()));
    EXPECT_EQ(all.size(), 1);
    EXPECT_EQ(all.toSet(), (std::set<Pair>{pair("*", "*")}));
    EXPECT_FALSE(all.apply(Organization("x"), ModuleName("y")));
    EXPECT_FALSE(all.isEmpty());
  }

  const MinimizedExclusions specific = of({pair("a", "*"), pair("*", "b"), pair("c", "d")});
  EXPECT_EQ(specific.byOrg(), (std::set<Organization>{Organization("a")}));
  EXPECT_EQ(specific.byModule(), (std::set<ModuleName>{ModuleName("b")}));
  EXPECT_EQ(specific.specific(), (std::set<Pair>{pair("c", "d")}));
  EXPECT_EQ(specific.size(), 3);
  const std::vector<std::pair<Pair, bool>> tests{{pair("a", "x"), false},
                                                 {pair("x", "b"), false},
                                                 {pair("c", "d"), false},
                                                 {pair("c", "x"), true},
                                                 {pair("a*", "x"), true}};
  for (const auto& [module, accepted] : tests) {
    EXPECT_EQ(specific.apply(module.first, module.second), accepted)
        << module.first.value() << ":" << module.second.value();
  }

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
  EXPECT_TRUE(joined.specific().empty());

  const MinimizedExclusions redundant = of({pair("a", "*"), pair("a", "b")});
  EXPECT_TRUE(redundant.join(zero).sameInstance(redundant));
  EXPECT_TRUE(zero.join(redundant).sameInstance(redundant));
  // Each side's redundant pair goes because of the other side's bucket.
  const MinimizedExclusions self = redundant.join(of({pair("a", "*"), pair("a", "b")}));
  EXPECT_EQ(self.size(), 1);
  EXPECT_NE(self, redundant);

  EXPECT_TRUE(exact.join(one).sameInstance(one));
  EXPECT_TRUE(one.join(exact).sameInstance(one));
  EXPECT_TRUE(one.join(zero).sameInstance(one));
  EXPECT_FALSE(exact.join(exact).sameInstance(exact));
  EXPECT_EQ(exact.join(exact), exact);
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
  EXPECT_FALSE(exact.subsetOf(one));
  EXPECT_FALSE(one.subsetOf(exact));
  EXPECT_FALSE(one.subsetOf(zero));
  EXPECT_FALSE(exact.subsetOf(zero));
  EXPECT_FALSE(exact.subsetOf(wholeOrg));
  EXPECT_TRUE(exact.subsetOf(both));
  EXPECT_FALSE(both.subsetOf(exact));
}

TEST(MinimizedExclusions, MapAppliesTheFunctionWithoutMinimizingAgain) {
  const auto star = [](const std::string& text) { return text == "a" ? std::string("*") : text; };
  const MinimizedExclusions mapped = of({pair("a", "*")}).map(star);
  EXPECT_EQ(mapped.byOrg(), (std::set<Organization>{Organization("*")}));
  EXPECT_FALSE(mapped.apply(Organization("*"), ModuleName("x")));
  EXPECT_TRUE(mapped.apply(Organization("other"), ModuleName("x")));

  const MinimizedExclusions specific = of({pair("${g}", "b"), pair("c", "*")});
  const MinimizedExclusions same = specific.map([](const std::string& text) { return text; });
  EXPECT_EQ(same, specific);
  EXPECT_FALSE(same.sameInstance(specific));
  EXPECT_TRUE(MinimizedExclusions::zero().map(star).sameInstance(MinimizedExclusions::zero()));
  EXPECT_TRUE(MinimizedExclusions::one().map(star).sameInstance(MinimizedExclusions::one()));
  // Entries that become equal merge.
  EXPECT_EQ(of({pair("x", "1"), pair("y", "1")}).map([](const std::string& t) { return t == "y" ? "x" : t; }).size(),
            1);
}

TEST(MinimizedExclusions, PropertiesEqualityAndText) {
  EXPECT_TRUE(of({pair("${g}", "b")}).hasProperties());
  EXPECT_TRUE(of({pair("*", "${n}")}).hasProperties());
  EXPECT_FALSE(of({pair("a", "b"), pair("c", "*")}).hasProperties());
  EXPECT_FALSE(MinimizedExclusions::zero().hasProperties());

  EXPECT_EQ(of({pair("a", "b")}), of({pair("a", "b")}));
  EXPECT_EQ(of({pair("a", "b")}).hash(), of({pair("a", "b")}).hash());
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
