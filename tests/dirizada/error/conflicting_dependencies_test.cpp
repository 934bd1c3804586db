/*
 * Pins the text shown when no version of a module satisfies everything that wants it. Each test
 * resolves against an in-memory repository, makes sure that a conflict was recorded, and then
 * renders the same resolution with the plain and the coloured palette. The first uses the shared
 * graph from conflicting(), the second a graph whose modules depend on each other, where the tree
 * would have no end without a cycle mark.
 */
#include <gtest/gtest.h>

#include <string>

#include "dirizada/core/resolution_process.h"
#include "dirizada/error/conflicting_resolution.h"
#include "dirizada/error/resolution_error.h"
#include "support/memory_repository.h"

namespace dirizada::error {
namespace {

using testing_support::compileEntry;
using testing_support::dependency;
using testing_support::pom;

TEST(ConflictingDependencies, EachConflictingModuleWithTheTreeOfWhatWantsIt) {
  const core::Resolution resolution = conflicting();
  // An assertion that stops the test, since the text below needs at least one module in conflict.
  ASSERT_FALSE(resolution.conflicts().empty());
  const auto render = ResolutionError::ConflictingDependencies::defaultRender();
  const std::string plain =
      ResolutionError::conflictingDependenciesErrorMessage(resolution, render, util::Print::Colors::plain());
  EXPECT_EQ(plain,
            "Conflicting dependencies:\n"
            "org:bottom:[1.0,2.0) or [3.0,4.0) wanted by\n"
            "\n"
            "  org:left:1 wants [1.0,2.0)\n"
            "  └─ org:top:1\n"
            "\n"
            "  org:right:1 wants [3.0,4.0)\n"
            "  └─ org:top:1\n"
            "\n");
  const std::string coloured =
      ResolutionError::conflictingDependenciesErrorMessage(resolution, render, util::Print::Colors::coloured());
  // The retained version of a module in conflict is unknown: every want is incompatible, in red.
  EXPECT_EQ(coloured.substr(0, coloured.find("\n  └")),
            "Conflicting dependencies:\n"
            "org:bottom:[1.0,2.0) or [3.0,4.0) wanted by\n"
            "\n"
            "  org:left:1 \x1b[31mwants [1.0,2.0)\x1b[0m");
  // The error object is built from the same parts only to check its type name, which joins the
  // nested type with a dollar sign.
  const ResolutionError::ConflictingDependencies error(resolution, resolution.conflicts(), render);
  EXPECT_EQ(error.typeName(), "dirizada.error.ResolutionError$ConflictingDependencies");
}

TEST(ConflictingDependencies, ACycleIsShownOnceMarkedAndNotFollowed) {
  // c and d want each other, and x at versions that do not meet.
  auto repository = std::make_shared<testing_support::MemoryRepository>("memory");
  // Version 2 is outside [1,2) and inside [2,3), so the two ranges share nothing. No POM for x is
  // added: the conflict comes from the ranges alone.
  repository->add(pom("c", "1", {compileEntry(dependency("d", "1")), compileEntry(dependency("x", "[1,2)"))}));
  repository->add(pom("d", "1", {compileEntry(dependency("c", "1")), compileEntry(dependency("x", "[2,3)"))}));
  // Only c is a root; d enters through it.
  const core::Resolution resolution = testing_support::resolveThrough(
      repository, core::Resolution::apply().withRootDependencies({dependency("c", "1")}));
  ASSERT_FALSE(resolution.conflicts().empty());
  const auto render = ResolutionError::ConflictingDependencies::defaultRender();
  // Each tree climbs from a module that wants x to whatever wants that module. Below c come d, c
  // and d again; the second d is marked and the climb ends there.
  EXPECT_EQ(ResolutionError::conflictingDependenciesErrorMessage(resolution, render, util::Print::Colors::plain()),
            "Conflicting dependencies:\n"
            "org:x:[1,2) or [2,3) wanted by\n"
            "\n"
            "  org:c:1 wants [1,2)\n"
            "  └─ org:d:1\n"
            "     └─ org:c:1\n"
            "        └─ org:d:1 (cycle)\n"
            "\n"
            "  org:d:1 wants [2,3)\n"
            "  └─ org:c:1\n"
            "     └─ org:d:1\n"
            "        └─ org:c:1 (cycle)\n"
            "\n");
  const std::string coloured =
      ResolutionError::conflictingDependenciesErrorMessage(resolution, render, util::Print::Colors::coloured());
  EXPECT_NE(coloured.find("  org:c:1 \x1b[31mwants [1,2)\x1b[0m\n"), std::string::npos);
  // The newline right after the mark shows that no colour code follows it.
  EXPECT_NE(coloured.find("        └─ org:c:1 (cycle)\n"), std::string::npos);
}

}  // namespace
}  // namespace dirizada::error
