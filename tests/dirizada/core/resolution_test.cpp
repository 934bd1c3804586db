/*
 * Checks that a resolution state acts as an immutable value. A state starts from
 * `Resolution::apply()`, and the `with...` calls hand back a new state, so one base can be
 * compared with several variants. The printed text and the indexed access share one field order,
 * so moving a field breaks both tests.
 */
#include "dirizada/core/resolution.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "support/memory_repository.h"

namespace dirizada::core {
namespace {

using testing_support::dependency;

TEST(Resolution, TheDefaultStatePrintsItsTwentyThreeFields) {
  EXPECT_EQ(Resolution::apply().toString(),
            "Resolution(List(), DependencySet(Set(), 0 groups), Map(), Set(), Map(), Map(), Map(), None, None, "
            "Os(None, Set(), None, None), None, None, None, List(), Map(), Configuration(default(runtime)), false, "
            "false, true, List(), List(), List(), AttributesBased(Map()))");
}

TEST(Resolution, EqualityFollowsTheFieldsAndTheHashTheInstance) {
  const Resolution a = Resolution::apply().withRootDependencies({dependency("a", "1")});
  const Resolution b = Resolution::apply().withRootDependencies({dependency("a", "1")});
  EXPECT_TRUE(a == b);
  EXPECT_EQ(a.toString(), b.toString());
  EXPECT_FALSE(a == a.withRootDependencies({dependency("a", "1"), dependency("b", "1")}));
  EXPECT_FALSE(a == a.withKeepProvidedDependencies(true));
  // Functions compare by identity.
  const auto keep =
      std::make_shared<const std::function<bool(const Dependency&)>>([](const Dependency&) { return true; });
  EXPECT_TRUE(a.withFilter(keep) == a.withFilter(keep));
  // `*keep` copies the function into a new shared pointer. It behaves the same but is another
  // object, so the states differ, whereas reusing `keep` itself leaves them equal.
  EXPECT_FALSE(a.withFilter(keep) ==
               a.withFilter(std::make_shared<const std::function<bool(const Dependency&)>>(*keep)));
  // Setting a field to its value gives an equal state that has computed nothing.
  (void)a.missingFromCache();
  const Resolution same = a.withDefaultConfiguration(a.defaultConfiguration());
  EXPECT_TRUE(same == a);
  EXPECT_FALSE(same.sameInstance(a));
  // The hash is compared on one instance alone: `a` and `b` are equal, but no shared hash is
  // expected of them.
  EXPECT_EQ(a.hashCode(), a.hashCode());
}

TEST(Resolution, ProductElementsFollowTheFieldOrder) {
  const Resolution state = Resolution::apply();
  // Indexes count from zero along the printed fields, where the configuration is the sixteenth.
  // `std::any_cast` throws unless the stored type matches exactly, so the field's type is checked
  // too.
  EXPECT_EQ(std::any_cast<Configuration>(state.productElement(15)), Configuration("default(runtime)"));
  EXPECT_TRUE(std::any_cast<bool>(state.productElement(18)));
  EXPECT_FALSE(std::any_cast<bool>(state.productElement(16)));
  try {
    (void)state.productElement(23);
    ADD_FAILURE() << "no failure";
  } catch (const std::out_of_range& failure) {
    // 23 is the first index past the end, and the message is just that index.
    EXPECT_STREQ(failure.what(), "23");
  }
  EXPECT_EQ(Resolution::productArity, 23U);
}

TEST(Resolution, DefaultTypesAreTheNineMainArtifactTypes) {
  const auto& types = Resolution::defaultTypes();
  EXPECT_EQ(types.size(), 9U);
  EXPECT_TRUE(types.contains(Type("ruvov-jar")));
  EXPECT_FALSE(types.contains(Type("pom")));
  EXPECT_FALSE(types.contains(Type("src")));
}

}  // namespace
}  // namespace dirizada::core
