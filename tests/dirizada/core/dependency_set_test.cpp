#include "dirizada/core/dependency_set.h"

#include <gtest/gtest.h>

#include <string>

#include "dirizada/core/dependency.h"
#include "dirizada/core/module.h"

namespace dirizada::core {
namespace {

std::shared_ptr<const Dependency> dependency(std::string name, std::set<MinimizedExclusions::Pair> exclusions = {}) {
  return Dependency::apply({Module::apply(Organization("org"), ModuleName(std::move(name))),
                            version::VersionConstraint::apply("1.0")})
      ->withMinimizedExclusions(MinimizedExclusions::apply(exclusions));
}

const MinimizedExclusions::Pair kA{Organization("org"), ModuleName("a")};
const MinimizedExclusions::Pair kB{Organization("org"), ModuleName("b")};

TEST(DependencySet, CoversADependencyThroughAMemberExcludingLess) {
  const DependencySet set = DependencySet::setValues({dependency("lib", {kA})});
  EXPECT_TRUE(set.covers(dependency("lib", {kA})));
  EXPECT_TRUE(set.covers(dependency("lib", {kA, kB})));
  EXPECT_FALSE(set.covers(dependency("lib")));
  EXPECT_FALSE(set.covers(dependency("lib", {kB})));
  EXPECT_FALSE(set.covers(dependency("other", {kA})));
  EXPECT_FALSE(DependencySet::empty().covers(dependency("lib")));
}

TEST(DependencySet, MinimizedSetDropsMembersCoveredByAnother) {
  const DependencySet set = DependencySet::setValues(
      {dependency("lib", {kA, kB}), dependency("lib", {kA}), dependency("lib", {kB}), dependency("x")});
  EXPECT_EQ(set.set().size(), 4u);
  EXPECT_EQ(set.minimizedSet(),
            (DependencySet::Set{dependency("lib", {kA}), dependency("lib", {kB}), dependency("x")}));
}

TEST(DependencySet, AddKeepsTheSameSetWhenNothingIsNewAndEqualityIsByMembers) {
  const DependencySet one = DependencySet::setValues({dependency("a")});
  EXPECT_TRUE(one.add({dependency("a")}).sameInstance(one));
  const DependencySet two = one.add({dependency("b"), dependency("b")});
  EXPECT_EQ(two.set().size(), 2u);
  EXPECT_EQ(one.set().size(), 1u);
  EXPECT_EQ(two, DependencySet::setValues({dependency("b"), dependency("a")}));
  EXPECT_FALSE(two == one);
  EXPECT_TRUE(DependencySet::setValues({}).sameInstance(DependencySet::empty()));
  EXPECT_TRUE(two.covers(dependency("b")));
}

}  // namespace
}  // namespace dirizada::core
