// The effective project model through whole resolutions: parents,
// profiles, imported BOMs and the resolution's own BOMs.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "dirizada/core/resolution.h"
#include "dirizada/core/resolution_process.h"
#include "platform/failure.h"
#include "support/memory_repository.h"

namespace dirizada::core {
namespace {

using testing_support::compileEntry;
using testing_support::dependency;
using testing_support::module;
using testing_support::pom;
using testing_support::resolved;
using version::Version;
using version::VersionConstraint;

// Drives whole resolutions over projects held in memory and compares the outcome with results
// worked out by hand. A typical test adds projects to the repository of a Fixture, runs a starting
// state through it, then checks the resolved modules or reads a completed project back out of the
// final state's cache. Projects must be added before the run, since the run looks them up there.
// Other tests skip the repository run: they call completion, or the query for what completion
// still lacks, directly on a state, filling its project cache by hand where one is needed. The
// small helpers each return a changed project, so calls nest to build up a parent, properties and
// management.
struct Fixture {
  std::shared_ptr<testing_support::MemoryRepository> repository =
      std::make_shared<testing_support::MemoryRepository>("memory");

  Resolution run(const Resolution& start) const { return testing_support::resolveThrough(repository, start); }
  // Dereferences the lookup without a check, so the name and version must be those of a project
  // the run has fetched. The reference leads into the state's cache, so keep the state in a
  // variable for as long as the project is used.
  const Project& cached(const Resolution& state, const std::string& name, const std::string& version) const {
    return *state.projectCache0().find({module(name), VersionConstraint::apply(version)})->project;
  }
};

// Edits a copy of the fields and rebuilds the project from them, leaving the caller's project as
// it was. This only names the parent; the parent project itself has to be put in the repository or
// the cache separately.
Project withParent(Project project, const std::string& name, const std::string& version) {
  Project::Fields fields = project.fields();
  fields.parent0 = Project::Parent{module(name), Version(version)};
  return Project(std::move(fields));
}

Project withProperties(const Project& project, std::vector<Project::Property> properties) {
  return project.withProperties(std::move(properties));
}

// With the default empty configuration the entry just manages a version. Passing "import" makes it
// a BOM whose own managed entries are pulled in.
Project::Entry managed(std::shared_ptr<const Dependency> dependency, const std::string& configuration = "") {
  return {Variant::Configuration{Configuration(configuration)}, std::move(dependency)};
}

Project withManagement(const Project& project, std::vector<Project::Entry> entries) {
  return project.withDependencyManagement0(std::move(entries));
}

TEST(ResolutionModel, ParentPropertiesAndDependenciesReachTheChild) {
  Fixture f;
  // The parent holds the only definition of lib.version and the only mention of inherited, so
  // lib:2.0 and inherited:1 in the result can both come only through it. The parent is not itself
  // listed among the resolved modules.
  f.repository->add(
      withProperties(pom("parent", "1", {compileEntry(dependency("inherited", "1"))}), {{"lib.version", "2.0"}}));
  f.repository->add(withParent(pom("child", "1", {compileEntry(dependency("lib", "${lib.version}"))}), "parent", "1"));
  f.repository->add(pom("lib", "2.0"));
  f.repository->add(pom("inherited", "1"));
  const Resolution done = f.run(Resolution::apply().withRootDependencies({dependency("child", "1")}));
  EXPECT_TRUE(done.isDone());
  EXPECT_EQ(resolved(done), (std::vector<std::string>{"child:1", "inherited:1", "lib:2.0"}));
  // The parent was fetched before the child was completed, and only once.
  const auto calls = f.repository->calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "find0 org:parent:1"), 1);
  const Project& child = f.cached(done, "child", "1");
  // The child declares no property of its own here, so this one must have come from the parent.
  EXPECT_EQ(child.properties().front(), (Project::Property{"lib.version", "2.0"}));
  EXPECT_TRUE(child.dependencyManagement0().empty());
}

// A completed project carries its parent's properties, then its own, then
// those of its active profiles; its version and packaging are expanded.
TEST(ResolutionModel, CompletionJoinsThePropertiesAndExpandsTheCoordinates) {
  Fixture f;
  f.repository->add(withProperties(pom("parent", "1"), {{"a", "1"}}));
  Project::Fields fields = withParent(withProperties(pom("child", "1"), {{"b", "2"}}), "parent", "1").fields();
  // Requires a property that nothing in this test sets, so the profile "off" stays inactive and
  // its d=4 must be absent from the joined list.
  const Activation never({{"never", std::nullopt}}, Activation::Os::empty(), std::nullopt);
  fields.profiles = {Profile{"on", true, Activation({}, Activation::Os::empty(), std::nullopt), {}, {}, {{"c", "3"}}},
                     Profile{"off", false, never, {}, {}, {{"d", "4"}}}};
  f.repository->add(Project(fields));
  const Resolution done = f.run(Resolution::apply().withRootDependencies({dependency("child", "1")}));
  EXPECT_EQ(f.cached(done, "child", "1").properties(),
            (std::vector<Project::Property>{{"a", "1"}, {"b", "2"}, {"c", "3"}}));

  // Both references are answered by the project's own properties: ${rev} becomes 3 and ${kind}
  // becomes jar.
  Project::Fields templated = withProperties(pom("app", "${rev}"), {{"rev", "3"}, {"kind", "jar"}}).fields();
  templated.packagingOpt = Type("${kind}");
  // The project has no parent and imports no BOM, so an empty state can complete it directly and
  // no repository is needed.
  const Project completed = *Resolution::apply().withDependencyManagement(Project(templated));
  EXPECT_EQ(completed.version0().repr(), "3");
  EXPECT_EQ(completed.packagingOpt(), std::optional<Type>(Type("jar")));
}

TEST(ResolutionModel, TheNearerAncestorsPropertyPicksTheImportedBom) {
  // grandparent says bom.version 1, parent 2: the child imports bom 2.
  Fixture f;
  f.repository->add(withProperties(pom("grandparent", "1"), {{"bom.version", "1"}}));
  f.repository->add(withProperties(withParent(pom("parent", "1"), "grandparent", "1"), {{"bom.version", "2"}}));
  Project bom = pom("bom", "2");
  bom = withManagement(bom, {managed(dependency("lib", "2.5"))});
  f.repository->add(bom);
  // Both versions of the BOM and both of lib exist, so choosing the wrong ancestor's property
  // would show up as lib:1.5 instead of as a failed lookup.
  f.repository->add(withManagement(pom("bom", "1"), {managed(dependency("lib", "1.5"))}));
  // The import's version is expanded with the inherited properties, where the parent's 2 beats the
  // grandparent's 1. That selects bom:2, whose managed 2.5 fills the empty version of lib.
  f.repository->add(withManagement(withParent(pom("child", "1", {compileEntry(dependency("lib", ""))}), "parent", "1"),
                                   {managed(dependency("bom", "${bom.version}"), "import")}));
  f.repository->add(pom("lib", "2.5"));
  f.repository->add(pom("lib", "1.5"));
  const Resolution done = f.run(Resolution::apply().withRootDependencies({dependency("child", "1")}));
  EXPECT_EQ(resolved(done), (std::vector<std::string>{"child:1", "lib:2.5"}));
}

TEST(ResolutionModel, AnImportedBomEndorsingStrictVersionsMakesItsEntriesGlobal) {
  // The resolved modules are the same in both rounds; only the global flag of the override taken
  // from the BOM follows the endorsement.
  for (const bool endorse : {false, true}) {
    SCOPED_TRACE(endorse);
    Fixture f;
    f.repository->add(withManagement(pom("bom", "1"), {managed(dependency("lib", "1.5"))}));
    f.repository->add(withManagement(pom("app", "1", {compileEntry(dependency("lib", ""))}),
                                     {managed(dependency("bom", "1")->withEndorseStrictVersions(endorse), "import")}));
    f.repository->add(pom("lib", "1.5"));
    const Resolution done = f.run(Resolution::apply().withRootDependencies({dependency("app", "1")}));
    EXPECT_EQ(resolved(done), (std::vector<std::string>{"app:1", "lib:1.5"}));
    const Project& app = f.cached(done, "app", "1");
    // The dependency is built only to obtain its management key, which is why an empty version is
    // enough.
    const auto entry = app.overrides().get(dependency("lib", "")->depManagementKey());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->versionConstraint().asString(), "1.5");
    EXPECT_EQ(entry->global(), endorse);
  }
}

TEST(ResolutionModel, ProfilesActivateOnTheOperatingSystemAndTheJdk) {
  // The second field is left unset, unlike the "on" profile above that sets it to true, so
  // activation rests on the operating system alone. The condition fills one part of the system
  // description, the same part the cases fill below.
  Profile onLinux{"linux",
                  std::nullopt,
                  Activation({}, Activation::Os(std::nullopt, {}, "linux", std::nullopt), std::nullopt),
                  {{Configuration::compile, dependency("native", "1")}},
                  {},
                  {}};
  // Starts at 11 and has no upper end: 17 lies inside, while 1.8, the form used for JDK 8, lies
  // below because its first number is 1.
  version::VersionInterval fromEleven{Version("11"), std::nullopt, true, false};
  Profile onNewJdk{"jdk11",
                   std::nullopt,
                   Activation({}, Activation::Os::empty(), Activation::Jdk(fromEleven)),
                   {{Configuration::compile, dependency("modern", "1")}},
                   {},
                   {}};
  Project::Fields fields = pom("app", "1").fields();
  // Both profiles sit in one project, so the cases can show each active alone as well as both
  // together, which proves that the two conditions are judged independently.
  fields.profiles = {onLinux, onNewJdk};
  const struct {
    const char* name;
    std::string os;
    std::string jdk;
    std::vector<std::string> expected;
  } cases[] = {
      {"linux, jdk 17", "linux", "17", {"app:1", "modern:1", "native:1"}},
      {"linux, jdk 8", "linux", "1.8", {"app:1", "native:1"}},
      {"other system, jdk 17", "windows", "17", {"app:1", "modern:1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.repository->add(Project(fields));
    f.repository->add(pom("native", "1"));
    f.repository->add(pom("modern", "1"));
    // The system and JDK are given to the starting state explicitly, so the expected lists do not
    // depend on the machine running the test.
    const Resolution start = Resolution::apply()
                                 .withRootDependencies({dependency("app", "1")})
                                 .withOsInfo(Activation::Os(std::nullopt, {}, c.os, std::nullopt))
                                 .withJdkVersion0(Version(c.jdk));
    EXPECT_EQ(resolved(f.run(start)), c.expected);
  }
}

TEST(ResolutionModel, ARelocatedProjectLeadsToItsTarget) {
  Fixture f;
  // The target of the relocation is expressed as an ordinary dependency of the old project.
  Project::Fields fields = pom("old", "1", {compileEntry(dependency("new", "1"))}).fields();
  fields.relocated = true;
  f.repository->add(Project(fields));
  f.repository->add(pom("new", "1"));
  const Resolution done = f.run(Resolution::apply().withRootDependencies({dependency("old", "1")}));
  // The old project stays in the result beside its target. The expected list is in name order, not
  // in the order of discovery: old is the root, yet new comes first.
  EXPECT_EQ(resolved(done), (std::vector<std::string>{"new:1", "old:1"}));
}

TEST(ResolutionModel, RootsWaitForTheirBomsAndTakeTheirVersions) {
  Fixture f;
  f.repository->add(
      withManagement(pom("bom", "1"), {managed(dependency("lib", "2.0")), managed(dependency("pinned", "3.0"))}));
  f.repository->add(pom("lib", "2.0"));
  // Both versions of pinned are available, so the result shows whether the stated 1.0 or the BOM's
  // 3.0 was chosen.
  f.repository->add(pom("pinned", "1.0"));
  f.repository->add(pom("pinned", "3.0"));
  // The last argument decides whether the BOM overrides stated versions: false here, true for the
  // forcing one below.
  const BomDependency bom(module("bom"), VersionConstraint::apply("1"), Configuration::empty, false);
  const Resolution start = Resolution::apply().withRootDependencies(
      {dependency("lib", "")->withBoms({bom}), dependency("pinned", "1.0")->withBoms({bom})});
  // No root is processed before the BOM has been fetched, not even pinned, which states its own
  // version. The BOM is therefore the first key the state asks for.
  EXPECT_TRUE(start.processedRootDependencies().empty());
  EXPECT_FALSE(start.hasAllBoms());
  EXPECT_EQ(start.missingFromCache().front(), bom.moduleVersionConstraint());
  // A stated version stays unless the BOM forces its own.
  EXPECT_EQ(resolved(f.run(start)), (std::vector<std::string>{"lib:2.0", "pinned:1.0"}));
  const BomDependency forcing(module("bom"), VersionConstraint::apply("1"), Configuration::empty, true);
  EXPECT_EQ(
      resolved(f.run(Resolution::apply().withRootDependencies({dependency("pinned", "1.0")->withBoms({forcing})}))),
      (std::vector<std::string>{"pinned:3.0"}));
  // The resolution's own BOMs manage every root.
  EXPECT_EQ(resolved(f.run(Resolution::apply().withBoms({bom}).withRootDependencies({dependency("lib", "")}))),
            (std::vector<std::string>{"lib:2.0"}));
}

// A next state takes the BOMs and processed roots its state before found
// only while it keeps the roots and the BOM fields; one given other roots
// finds its own.
TEST(ResolutionModel, ANextStateKeepsTheBomsAndProcessedRootsOnlyOfTheSameRoots) {
  Fixture f;
  f.repository->add(withManagement(pom("bom", "1"), {managed(dependency("lib", "2.0"))}));
  f.repository->add(withManagement(pom("other", "1"), {managed(dependency("lib", "3.0"))}));
  // Only lib 2.0 is needed. The states derived later are inspected but not run, so neither 3.0 nor
  // 1.0 is ever looked up.
  f.repository->add(pom("lib", "2.0"));
  const auto bomOf = [](const std::string& name) {
    return BomDependency(module(name), VersionConstraint::apply("1"), Configuration::empty, false);
  };
  const auto bomNames = [](const Resolution& state) {
    std::vector<std::string> names;
    for (const BomDependency& bom : state.allBomModuleVersions()) names.push_back(bom.module()->name().value());
    return names;
  };
  const auto rootVersions = [](const Resolution& state) {
    std::vector<std::string> versions;
    for (const auto& root : state.processedRootDependencies()) versions.push_back(root->versionConstraint().asString());
    return versions;
  };
  // After this run the cache holds bom:1 but not other:1, a difference the second case below
  // relies on.
  const Resolution done =
      f.run(Resolution::apply().withRootDependencies({dependency("lib", "")->withBoms({bomOf("bom")})}));
  ASSERT_EQ(bomNames(done), (std::vector<std::string>{"bom"}));
  ASSERT_EQ(rootVersions(done), (std::vector<std::string>{"2.0"}));
  struct Case {
    std::string name;
    Resolution::DependencyList roots;
    std::vector<std::string> boms;
    std::vector<std::string> versions;
  };
  // For the second case, other:1 has not been fetched, so its root still waits and no versions are
  // listed. The third needs no BOM, so its 1.0 is ready at once. Values wrongly carried over would
  // show as "bom" and "2.0" in either case.
  const std::vector<Case> cases{
      {"the same roots", done.rootDependencies(), {"bom"}, {"2.0"}},
      {"a root with another BOM", {dependency("lib", "")->withBoms({bomOf("other")})}, {"other"}, {}},
      {"a root without BOMs", {dependency("lib", "1.0")}, {}, {"1.0"}},
  };
  for (const Case& c : cases) {
    // Everything but the roots comes from the finished state, so any change in the answers is due
    // to the roots.
    const Resolution next = done.copyWithCache(c.roots, done.dependencySet(), done.conflicts(), done.errorCache());
    EXPECT_EQ(bomNames(next), c.boms) << c.name;
    EXPECT_EQ(rootVersions(next), c.versions) << c.name;
    // A state built from the fields alone has to work out its BOMs and roots itself. Agreement
    // with it shows that carrying results over saves work without changing them.
    const Resolution fresh(next.fields());
    EXPECT_EQ(bomNames(next), bomNames(fresh)) << c.name;
    EXPECT_EQ(rootVersions(next), rootVersions(fresh)) << c.name;
  }
}

TEST(ResolutionModel, AFailedBomLeavesTheRootsUnfollowed) {
  Fixture f;
  // No project is added to the repository, so fetching this BOM fails.
  const BomDependency bom(module("bom"), VersionConstraint::apply("9"), Configuration::empty, false);
  const Resolution done = f.run(Resolution::apply().withBoms({bom}).withRootDependencies({dependency("lib", "1")}));
  // The root states its own version, yet it is still held back by the missing BOM. Because lib was
  // never requested, its absence from the repository adds no second error.
  EXPECT_TRUE(done.dependencies().empty());
  ASSERT_EQ(done.errors0().size(), 1U);
  EXPECT_EQ(done.errors0()[0].second, (std::vector<std::string>{"org:bom:9 not found in memory"}));
}

// Completion expands every declared entry, even one that cannot be an
// import: a reference expanding to a refused coordinate fails it.
TEST(ResolutionModel, AnEntryExpandingToARefusedCoordinateFailsTheCompletion) {
  struct Case {
    std::string name;
    Project project;
    std::string message;
    std::optional<Project> parent = std::nullopt;
  };
  // Its ${v} is defined only by the parent given in the fourth case, so the refused value arrives
  // by inheritance.
  const Project child = withParent(pom("app", "1", {compileEntry(dependency("lib", "${v}"))}), "parent", "1");
  // All projects are built here, outside the try block, so templates such as ${v} and even the
  // version 1\2 are accepted at construction. The refusal comes only when an expanded value lands
  // in a dependency: with v set to 1/2, lib:${v} becomes lib:1/2 and fails.
  const Case cases[] = {
      {"a dependency's version",
       withProperties(pom("app", "1", {compileEntry(dependency("lib", "${v}"))}), {{"v", "1/2"}}),
       "version 1/2 contains invalid '/'"},
      {"a dependency's module name",
       withProperties(pom("app", "1", {compileEntry(dependency("${n}", "1"))}), {{"n", "a\\b"}}),
       "module name a\\b contains invalid '\\'"},
      {"a managed entry's version",
       withManagement(withProperties(pom("app", "1"), {{"v", "1/2"}}), {managed(dependency("lib", "${v}"))}),
       "version 1/2 contains invalid '/'"},
      {"a value of the parent's", child, "version 1/2 contains invalid '/'",
       withProperties(pom("parent", "1"), {{"v", "1/2"}})},
      {"a value of the project's coordinates",
       pom("app", "1\\2", {compileEntry(dependency("lib", "${project.version}"))}),
       "version 1\\2 contains invalid '\\'"},
  };
  const auto source = std::make_shared<testing_support::MemoryRepository>("memory");
  for (const Case& c : cases) {
    Resolution state = Resolution::apply();
    // Completion reads the parent from the state's cache, so it is placed there under the same
    // module and version that the child names.
    if (c.parent) {
      state = state.addToProjectCache0({{{module("parent"), VersionConstraint::apply("1")},
                                         CachedProject{source, std::make_shared<const Project>(*c.parent)}}});
    }
    try {
      (void)state.withDependencyManagement(c.project);
      // Reached only when completion did not throw. It records a failure without stopping, so the
      // remaining cases still run.
      ADD_FAILURE() << c.name << ": completed";
    } catch (const platform::Failure& failure) {
      EXPECT_EQ(failure.message(), c.message) << c.name;
    }
  }
}

TEST(ResolutionModel, CompletionMissesAnUnfetchedParentFirstThenTheBoms) {
  const auto key = [](const std::string& name, const std::string& version) {
    return ModuleVersion{module(name), VersionConstraint::apply(version)};
  };
  const auto source = std::make_shared<testing_support::MemoryRepository>("memory");
  const Resolution parentFetched = Resolution::apply().addToProjectCache0(
      {{key("parent", "1"), CachedProject{source, std::make_shared<const Project>(pom("parent", "1"))}}});
  const Project importing = withManagement(pom("app", "1"), {managed(dependency("bom", "1"), "import")});
  // The BOM is in the cache but its own parent is not, so the importing project is still
  // incomplete one level further down.
  const Resolution bomFetched = Resolution::apply().addToProjectCache0(
      {{key("bom", "1"),
        CachedProject{source, std::make_shared<const Project>(withParent(pom("bom", "1"), "inner", "1"))}}});
  struct Case {
    std::string name;
    Resolution state;
    Project project;
    std::vector<ModuleVersion> missing;
  };
  // A missing parent is reported alone, even though the BOM is missing too, since inherited
  // properties can decide which BOM is imported. Only with the parent cached does the BOM appear.
  // A project naming itself as parent lacks nothing; otherwise it would wait for itself.
  const Case cases[] = {
      {"nothing to complete with", Resolution::apply(), pom("app", "1"), {}},
      {"an unfetched parent", Resolution::apply(), withParent(importing, "parent", "1"), {key("parent", "1")}},
      {"a parent that is the project itself", Resolution::apply(), withParent(pom("app", "1"), "app", "1"), {}},
      {"a fetched parent, then the BOM", parentFetched, withParent(importing, "parent", "1"), {key("bom", "1")}},
      {"the parent of a fetched BOM", bomFetched, importing, {key("inner", "1")}},
  };
  for (const Case& c : cases) {
    OrderedKeys missing;
    EXPECT_EQ(c.state.dependencyManagementMissing0(c.project, missing), !c.missing.empty()) << c.name;
    // Keys missed already, as by a project before in the same round, still
    // count as the project's, and are listed once.
    EXPECT_EQ(c.state.dependencyManagementMissing0(c.project, missing), !c.missing.empty()) << c.name;
    // Taking moves the keys out of the collection, so this has to come after both queries.
    EXPECT_EQ(std::move(missing).take(), c.missing) << c.name;
  }
}

TEST(ResolutionModel, ForcedPropertiesReplaceTheProjectsOwn) {
  Fixture f;
  f.repository->add(
      withProperties(pom("app", "1", {compileEntry(dependency("lib", "${v}"))}), {{"v", "1"}, {"w", "x"}}));
  // Only lib 2 exists, so the run succeeds only if the forced v=2 replaces the declared 1 before
  // the dependency is expanded.
  f.repository->add(pom("lib", "2"));
  const Resolution done = f.run(Resolution::apply()
                                    .withRootDependencies({dependency("app", "1")})
                                    .withForceProperties({{"v", "2"}})
                                    .withExtraProperties({{"extra", "e"}}));
  EXPECT_EQ(resolved(done), (std::vector<std::string>{"app:1", "lib:2"}));
  // The order is checked too: the extra property first, then the project's remaining own ones,
  // then the forced ones. The project's v=1 is dropped, not kept beside the forced value.
  EXPECT_EQ(f.cached(done, "app", "1").properties(),
            (std::vector<Project::Property>{{"extra", "e"}, {"w", "x"}, {"v", "2"}}));
}

}  // namespace
}  // namespace dirizada::core
