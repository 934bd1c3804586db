/*
 * Checks the Strict rule against resolutions computed from a small in-memory repository in which
 * two root modules want the same library. One helper builds the resolution, with or without a
 * version conflict and optionally with a forced version, and another builds the rule from its
 * matchers. The tests then compare the reported text, the outcome under each RuleResolution, and
 * the effect of matchers and forced versions. The fixture fixes the progress setting before a test
 * body runs, since the reports are compared character by character.
 */
#include "dirizada/params/rule/strict.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "dirizada/core/resolution_process.h"
#include "support/memory_repository.h"

namespace dirizada::params::rule {
namespace {

using testing_support::compileEntry;
using testing_support::dependency;
using testing_support::MemoryRepository;
using testing_support::module;
using testing_support::pom;

// app wants lib 1.0, other wants lib 2.0: 2.0 is retained and app's want evicted.
core::Resolution resolve(bool evicting, std::optional<std::string> forced = std::nullopt) {
  // With evicting false, app asks for lib 2.0 just like other, so nothing is evicted. The
  // repository contents are otherwise the same, and lib 1.0 is present in both cases.
  auto repository = std::make_shared<MemoryRepository>("memory");
  repository->add(pom("app", "1", {compileEntry(dependency("lib", evicting ? "1.0" : "2.0"))}));
  repository->add(pom("other", "1", {compileEntry(dependency("lib", "2.0"))}));
  repository->add(pom("lib", "1.0"));
  repository->add(pom("lib", "2.0"));
  core::Resolution start =
      core::Resolution::apply().withRootDependencies({dependency("app", "1"), dependency("other", "1")});
  // The forced version is part of the starting point, so it takes part in the resolution itself
  // and is not just recorded afterwards.
  if (forced) start = start.withForceVersions0({{module("lib"), version::VersionConstraint::apply(*forced)}});
  return testing_support::resolveThrough(repository, start);
}

// Called without arguments, this gives the rule whose text is kRule below. Of the three flags at
// the end of that text, the middle one is ignoreIfForced.
std::shared_ptr<const Strict> strict(std::vector<util::ModuleMatcher> include = {},
                                     std::vector<util::ModuleMatcher> exclude = {}, bool ignoreIfForced = false) {
  return std::make_shared<const Strict>(std::move(include), std::move(exclude), true, ignoreIfForced, false);
}

class StrictTest : public ::testing::Test {
 protected:
  // Plain reports whatever the terminal.
  void SetUp() override { setenv("DIRIZADA_PROGRESS", "false", 1); }
  void TearDown() override { unsetenv("DIRIZADA_PROGRESS"); }
};

// kViolation is assembled from kRule and kReport, so those two must stay defined above it: such
// constants are initialized in the order in which they appear.
const std::string kRule = "Strict(Set(), Set(), true, false, false)";
const std::string kReport = "\norg:lib:2.0 (1.0 wanted)\n└─ org:app:1 wants org:lib:1.0";
const std::string kViolation = "dirizada.params.rule.Strict$EvictedDependencies: Unsatisfied rule " + kRule +
                               ": Found evicted dependencies:\n" + kReport + "\n";

TEST_F(StrictTest, EachRuleResolutionWithAndWithoutAViolation) {
  const auto rule = strict();
  const core::Resolution clean = resolve(false);
  // With no conflict the outcome is the same for all three kinds: a success that carries no
  // changed resolution.
  for (const auto kind : {RuleResolution::Fail, RuleResolution::Warn, RuleResolution::TryResolve}) {
    SCOPED_TRACE(toString(kind));
    const auto outcome = rule->enforce(clean, kind);
    ASSERT_TRUE(outcome.isRight());
    EXPECT_FALSE(std::get<std::optional<core::Resolution>>(outcome.right()).has_value());
  }
  const core::Resolution evicting = resolve(true);
  ASSERT_TRUE(rule->check(evicting));
  EXPECT_EQ(rule->check(evicting)->toString(), kViolation);

  // Fail turns the violation into an error of another type, whose text names the rule and then
  // repeats the whole violation.
  const auto failed = rule->enforce(evicting, RuleResolution::Fail);
  ASSERT_TRUE(failed.isLeft());
  EXPECT_EQ(failed.left()->toString(),
            "dirizada.error.conflict.StrictRule: Rule " + kRule + " not satisfied: " + kViolation);

  // Warn succeeds in spite of the conflict and hands the violation back as the first element of
  // the result.
  const auto warned = rule->enforce(evicting, RuleResolution::Warn);
  ASSERT_TRUE(warned.isRight());
  EXPECT_EQ(std::get<0>(warned.right())->toString(), kViolation);

  // TryResolve fails here as well, but with its own error type. It keeps the message of the plain
  // violation and also carries a cause.
  const auto tried = rule->enforce(evicting, RuleResolution::TryResolve);
  ASSERT_TRUE(tried.isLeft());
  EXPECT_EQ(tried.left()->typeName(), "dirizada.params.rule.Strict$UnsatisfiableRule");
  EXPECT_EQ(*tried.left()->message(), *rule->check(evicting)->message());
  EXPECT_TRUE(tried.left()->cause());
}

TEST_F(StrictTest, CoverageByMatchersAndForcedVersions) {
  const core::Resolution evicting = resolve(true);
  // The exclusion l* covers lib, so its conflict is not reported. On the next line lib is both
  // included by name and excluded by *:*, and the conflict is reported, so the inclusion wins.
  EXPECT_FALSE(strict({}, {{"org", "l*"}})->check(evicting));
  EXPECT_TRUE(strict({{"org", "lib"}}, {{"*", "*"}})->check(evicting));
  // A forced version that the retained one satisfies excuses the conflict
  // only when the rule says so.
  for (const std::string forced : {"2.0", "[2.0,3.0)"}) {
    SCOPED_TRACE(forced);
    // app still wants lib 1.0 while 2.0 is retained, so the conflict exists under both forced
    // versions. The interval [2.0,3.0) is satisfied because it includes its lower bound. The two
    // checks below share this resolution and differ just in ignoreIfForced.
    const core::Resolution forcing = resolve(true, forced);
    EXPECT_FALSE(strict({}, {}, true)->check(forcing));
    EXPECT_TRUE(strict({}, {}, false)->check(forcing));
  }
}

// Every call to strict creates a new object, so equality and hash must depend on the contents and
// not on identity.
TEST_F(StrictTest, RecordEqualityAndHash) {
  EXPECT_EQ(*strict({{"a", "b"}}), *strict({{"a", "b"}}));
  EXPECT_EQ(strict({{"a", "b"}})->hashCode(), strict({{"a", "b"}})->hashCode());
  EXPECT_FALSE(*strict({{"a", "b"}}) == *strict());
  EXPECT_EQ(strict({{"a", "b"}})->toString(), "Strict(Set(ModuleMatcher(a:b)), Set(), true, false, false)");
}

}  // namespace
}  // namespace dirizada::params::rule
