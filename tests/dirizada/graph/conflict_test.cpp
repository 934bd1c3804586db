#include "dirizada/graph/conflict.h"

#include <gtest/gtest.h>

#include <string>

#include "dirizada/core/resolution_process.h"
#include "support/memory_repository.h"

namespace dirizada::graph {
namespace {

using testing_support::compileEntry;
using testing_support::dependency;
using testing_support::MemoryRepository;
using testing_support::module;
using testing_support::pom;
using version::Version;
using version::VersionConstraint;

// app 3.1 wants lib 1.0, other wants lib 2.0: 2.0 is retained.
core::Resolution evicting() {
  auto repository = std::make_shared<MemoryRepository>("memory");
  repository->add(pom("app", "3.1", {compileEntry(dependency("lib", "1.0"))}));
  repository->add(pom("other", "1", {compileEntry(dependency("lib", "2.0"))}));
  repository->add(pom("lib", "1.0"));
  repository->add(pom("lib", "2.0"));
  return testing_support::resolveThrough(
      repository, core::Resolution::apply().withRootDependencies({dependency("app", "3.1"), dependency("other", "1")}));
}

TEST(Conflict, CompatibilityByTextIntervalOrPreferredVersion) {
  const struct {
    std::string wanted;
    std::string selected;
    bool semVer;
    bool compatible;
  } cases[] = {
      {"1.0", "1.0", false, true},      {"[1.0,2.0)", "1.5", false, true},       {"[1.0,2.0)", "2.0", false, false},
      {"1.2.3", "1.2.9", false, false}, {"1.2.3", "1.2.9", true, true},          {"1.2", "1.3", true, false},
      {"1.2", "1.3", false, false},     {"latest.release", "1.0", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wanted + " / " + c.selected);
    EXPECT_EQ(Conflict::compatible(VersionConstraint::apply(c.wanted), Version(c.selected), c.semVer), c.compatible);
  }
}

TEST(Conflict, AnEvictedWantIsReportedWithItsPathToTheRoots) {
  const core::Resolution resolution = evicting();
  ASSERT_TRUE(resolution.isDone());
  const auto conflicts = Conflict::conflicted(resolution, false, false);
  ASSERT_EQ(conflicts.size(), 1U);
  const Conflict conflict = conflicts[0].conflict();
  EXPECT_EQ(conflict.module, module("lib"));
  EXPECT_EQ(conflict.version0.repr(), "2.0");
  EXPECT_EQ(conflict.wantedVersionConstraint.asString(), "1.0");
  EXPECT_EQ(conflict.dependeeModule, module("app"));
  EXPECT_EQ(conflicts[0].repr(util::Print::Colors::plain()),
            "\norg:lib:2.0 (1.0 wanted)\n"
            "└─ org:app:3.1 wants org:lib:1.0");
  EXPECT_EQ(conflicts[0].repr(util::Print::Colors::coloured()),
            "\norg:lib:\x1b[31m2.0\x1b[0m (1.0 wanted)\n"
            "└─ org:app:3.1 \x1b[31mwants org:lib:1.0\x1b[0m");
}

core::Project relocatedTo(const std::string& name, const std::string& target, const std::string& version) {
  core::Project::Fields fields = pom(name, "1", {compileEntry(dependency(target, version))}).fields();
  fields.relocated = true;
  return core::Project(std::move(fields));
}

TEST(Conflict, AWantThroughRelocationsIsTheTargetsAndCyclesEnd) {
  // app wants lib 1.0 through relocations, or beside a relocation cycle the
  // walk must end on; other wants lib 2.0. The report shows app's want as the
  // relocation target's, and no relocated module.
  const struct {
    const char* name;
    std::vector<core::Project> relocations;
    std::vector<std::shared_ptr<const core::Dependency>> appWants;
  } cases[] = {
      {"one", {relocatedTo("old", "lib", "1.0")}, {dependency("old", "1")}},
      {"chain", {relocatedTo("alpha", "beta", "1"), relocatedTo("beta", "lib", "1.0")}, {dependency("alpha", "1")}},
      {"cycle",
       {relocatedTo("ping", "pong", "1"), relocatedTo("pong", "ping", "1")},
       {dependency("ping", "1"), dependency("lib", "1.0")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto repository = std::make_shared<MemoryRepository>("memory");
    std::vector<core::Project::Entry> wants;
    for (const auto& want : c.appWants) wants.push_back(compileEntry(want));
    repository->add(pom("app", "1", wants));
    for (const auto& relocation : c.relocations) repository->add(relocation);
    repository->add(pom("other", "1", {compileEntry(dependency("lib", "2.0"))}));
    repository->add(pom("lib", "1.0"));
    repository->add(pom("lib", "2.0"));
    const core::Resolution resolution = testing_support::resolveThrough(
        repository, core::Resolution::apply().withRootDependencies({dependency("app", "1"), dependency("other", "1")}));
    ASSERT_TRUE(resolution.isDone());
    const auto conflicts = Conflict::conflicted(resolution, false, false);
    ASSERT_EQ(conflicts.size(), 1U);
    EXPECT_EQ(conflicts[0].repr(util::Print::Colors::plain()),
              "\norg:lib:2.0 (1.0 wanted)\n"
              "└─ org:app:1 wants org:lib:1.0");
    EXPECT_EQ(conflicts[0].repr(util::Print::Colors::coloured()),
              "\norg:lib:\x1b[31m2.0\x1b[0m (1.0 wanted)\n"
              "└─ org:app:1 \x1b[31mwants org:lib:1.0\x1b[0m");
  }
}

}  // namespace
}  // namespace dirizada::graph
