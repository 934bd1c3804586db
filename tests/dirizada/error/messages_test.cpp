/*
 * Compares the complete toString() of many kinds of failure with the expected text, in one table.
 * Some errors are built directly on an empty resolution, because their text needs only the values
 * given to them. Others need a real outcome: evicting() supplies a resolution that breaks a strict
 * rule, and conflicting() one with modules in conflict. Both outcomes are checked before the table
 * is built, since several rows use them.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "dirizada/core/resolution_process.h"
#include "dirizada/error/conflicting_resolution.h"
#include "dirizada/error/resolution_error.h"
#include "dirizada/params/rule/strict.h"
#include "dirizada/params/rule/unsatisfied_rule.h"
#include "support/memory_repository.h"

// Every error text a failed resolution or a violated rule shows the user,
// type name included, from resolution states made for each.
namespace dirizada::error {
namespace {

using testing_support::compileEntry;
using testing_support::dependency;
using testing_support::MemoryRepository;
using testing_support::pom;
using Strict = params::rule::Strict;

// app wants lib 1.0, other wants lib 2.0: 2.0 is retained and app's want evicted.
core::Resolution evicting() {
  // Both versions of lib are in the repository, so 1.0 loses to the higher 2.0 and not because it
  // could not be found.
  auto repository = std::make_shared<MemoryRepository>("memory");
  repository->add(pom("app", "1", {compileEntry(dependency("lib", "1.0"))}));
  repository->add(pom("other", "1", {compileEntry(dependency("lib", "2.0"))}));
  repository->add(pom("lib", "1.0"));
  repository->add(pom("lib", "2.0"));
  return testing_support::resolveThrough(
      repository, core::Resolution::apply().withRootDependencies({dependency("app", "1"), dependency("other", "1")}));
}

std::shared_ptr<const ResolutionError::Simple> cantDownload(const std::string& name, std::vector<std::string> errors) {
  return std::make_shared<const ResolutionError::CantDownloadModule>(
      core::Resolution::apply(), testing_support::module(name), version::VersionConstraint::apply("1.0"),
      std::move(errors));
}

// The variable has to be set before a text is made. The last argument of setenv, 1, replaces a
// value that is already there.
class ErrorMessages : public ::testing::Test {
 protected:
  // Plain texts whatever the terminal.
  void SetUp() override { setenv("DIRIZADA_PROGRESS", "false", 1); }
  void TearDown() override { unsetenv("DIRIZADA_PROGRESS"); }
};

TEST_F(ErrorMessages, EachErrorsTextForm) {
  // No matchers on either side, then the three flags; the rule's own text repeats these five
  // arguments in this order.
  const auto strict = std::make_shared<const Strict>(std::vector<util::ModuleMatcher>{},
                                                     std::vector<util::ModuleMatcher>{}, true, false, false);
  const core::Resolution evicted = evicting();
  // The result is empty when the rule holds, so it is asserted before the rows below take it as
  // their error.
  const auto violation = strict->check(evicted);
  ASSERT_TRUE(violation);
  const core::Resolution inConflict = conflicting();
  ASSERT_FALSE(inConflict.conflicts().empty());

  // Has to follow the arguments given to Strict above: a changed flag there changes this text too.
  const std::string rule = "Strict(Set(), Set(), true, false, false)";
  // Three rows end in this text, each behind a prefix of its own. It reads from the retained
  // version to the lost one: lib is at 2.0, 1.0 was wanted, and app is what wanted it.
  const std::string evictedText = "Unsatisfied rule " + rule +
                                  ": Found evicted dependencies:\n\n"
                                  "org:lib:2.0 (1.0 wanted)\n"
                                  "└─ org:app:1 wants org:lib:1.0\n";
  // A line break inside a repository error starts a new indented line, so "not found\nat first"
  // and "offline" give three lines from two errors. With no errors the line break after the
  // heading stays. In a Several the type name stands once, at the front, and the joined messages
  // follow without theirs.
  const struct {
    const char* name;
    // Held by the common base type, so one loop can print errors from different families.
    std::shared_ptr<const platform::Failure> error;
    std::string text;
  } cases[] = {
      {"repository errors indented, line by line", cantDownload("lib", {"not found\nat first", "offline"}),
       "dirizada.error.ResolutionError$CantDownloadModule: Error downloading org:lib:1.0\n"
       "  not found\n  at first\n  offline"},
      {"no repository at all", cantDownload("lib", {}),
       "dirizada.error.ResolutionError$CantDownloadModule: Error downloading org:lib:1.0\n"},
      {"not done", std::make_shared<const ResolutionError::MaximumIterationReached>(core::Resolution::apply()),
       "dirizada.error.ResolutionError$MaximumIterationReached: Maximum number of iterations reached"},
      {"several, one message a line",
       std::make_shared<const ResolutionError::Several>(
           cantDownload("a", {"x"}),
           std::vector<std::shared_ptr<const ResolutionError::Simple>>{
               std::make_shared<const ResolutionError::MaximumIterationReached>(core::Resolution::apply())}),
       "dirizada.error.ResolutionError$Several: Error downloading org:a:1.0\n  x\n"
       "Maximum number of iterations reached"},
      {"conflicting dependencies",
       std::make_shared<const ResolutionError::ConflictingDependencies>(
           inConflict, inConflict.conflicts(), ResolutionError::ConflictingDependencies::defaultRender()),
       "dirizada.error.ResolutionError$ConflictingDependencies: Conflicting dependencies:\n"
       "org:bottom:[1.0,2.0) or [3.0,4.0) wanted by\n"
       "\n"
       "  org:left:1 wants [1.0,2.0)\n"
       "  └─ org:top:1\n"
       "\n"
       "  org:right:1 wants [3.0,4.0)\n"
       "  └─ org:top:1\n"
       "\n"},
      {"no failed artifact",
       std::make_shared<const FetchError::DownloadingArtifacts>(
           std::vector<FetchError::DownloadingArtifacts::Failed>{}),
       "dirizada.error.FetchError$DownloadingArtifacts: Error fetching artifacts:\n"},
      {"evicted dependencies", violation, "dirizada.params.rule.Strict$EvictedDependencies: " + evictedText},
      {"strict rule failing the resolution", std::make_shared<const conflict::StrictRule>(evicted, strict, violation),
       "dirizada.error.conflict.StrictRule: Rule " + rule +
           " not satisfied: dirizada.params.rule.Strict$EvictedDependencies: " + evictedText},
      {"strict rule that cannot resolve", std::make_shared<const Strict::UnsatisfiableRule>(evicted, strict, violation),
       "dirizada.params.rule.Strict$UnsatisfiableRule: " + evictedText},
  };
  for (const auto& c : cases) {
    // Names the row in a failure report, since all rows share one expectation.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.error->toString(), c.text);
  }
}

}  // namespace
}  // namespace dirizada::error
