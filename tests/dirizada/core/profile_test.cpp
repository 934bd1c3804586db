/*
 * Checks the value behaviour of Profile: equality over its fields, its text form and its hash.
 * sample builds an equal profile afresh on each call, so tests can change one field of a copy and
 * expect inequality.
 */
#include "dirizada/core/profile.h"

#include <gtest/gtest.h>

#include "dirizada/util/record_hash.h"
#include "platform/text.h"

namespace dirizada::core {
namespace {

using util::fieldHash;

std::shared_ptr<const Dependency> dependencyOn(const char* name) {
  return Dependency::apply(
      {Module::apply(Organization("org"), ModuleName(name)), version::VersionConstraint::apply("1.0")});
}

Profile sample() {
  return Profile{"ci",
                 true,
                 Activation({{"env", "ci"}}, Activation::Os::empty(), std::nullopt),
                 {{Configuration::test, dependencyOn("junit")}},
                 {},
                 {{"skip", "true"}}};
}

TEST(Profile, EqualityComparesDependenciesByValue) {
  EXPECT_EQ(sample(), sample());
  EXPECT_EQ(sample().hash(), sample().hash());
  Profile other = sample();
  other.activeByDefault = std::nullopt;
  EXPECT_NE(sample(), other);
  other = sample();
  other.dependencies = {{Configuration::compile, dependencyOn("junit")}};
  EXPECT_NE(sample(), other);
  other = sample();
  // The same entries now stand in both lists, so a comparison that overlooked dependency
  // management would wrongly find the profiles equal.
  other.dependencyManagement = other.dependencies;
  EXPECT_NE(sample(), other);
}

TEST(Profile, TextForm) {
  const Profile profile{"p", std::nullopt, Activation::empty(), {}, {}, {{"a", "1"}}};
  EXPECT_EQ(profile.toString(),
            "Profile(p, None, Activation(List(), Os(None, Set(), None, None), None), List(), List(), Map(a -> 1))");
  const std::string withDependency = sample().toString();
  // Only the start of the entry is checked, which keeps the test independent of how a dependency
  // is printed.
  EXPECT_NE(withDependency.find("List((Configuration(test),"), std::string::npos) << withDependency;
}

TEST(Profile, HashFollowsTheRecordRecipe) {
  const Profile profile{"p", std::nullopt, Activation::empty(), {}, {}, {}};
  // The recipe starts from 17 plus the hash of the type name, does h * 37 + field for each field
  // in declaration order, and ends with one more multiplication by 37. Unsigned arithmetic is
  // needed because it wraps, whereas signed overflow is undefined.
  std::uint32_t h = 17u + static_cast<std::uint32_t>(platform::javaHashCode("Profile"));
  // An unset activeByDefault hashes as the text "None". The two equal list hashes stand for
  // dependencies and dependency management, both empty here.
  for (std::int32_t field : {platform::javaHashCode("p"), platform::javaHashCode("None"), Activation::empty().hash(),
                             fieldHash(std::vector<Profile::Entry>{}), fieldHash(std::vector<Profile::Entry>{}),
                             fieldHash(std::map<std::string, std::string>{})}) {
    h = h * 37u + static_cast<std::uint32_t>(field);
  }
  EXPECT_EQ(profile.hash(), static_cast<std::int32_t>(h * 37u));
}

}  // namespace
}  // namespace dirizada::core
