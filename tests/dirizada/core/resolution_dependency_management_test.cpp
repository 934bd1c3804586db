/*
 * Checks how a project's management entries change the dependencies it declares, and which of them
 * travel on in the overrides of the dependencies built. Small factories make modules, keys and
 * management values; managed() runs one declared entry through depsWithDependencyManagement0 and
 * builds the resulting draft, while tests with several entries call that function directly and
 * take one result out with built(). Drafts stay open to edits until built, which lets
 * withExclusions0 work on the output of management. Pointer comparisons count on Dependency::apply
 * giving one instance for equal fields, so one wrong field shows as another pointer.
 */
#include "dirizada/core/resolution_dependency_management.h"

#include <gtest/gtest.h>

#include <string>

#include "dirizada/core/dependency.h"
#include "dirizada/core/module.h"
#include "dirizada/core/publication.h"

namespace dirizada::core {
namespace {

using Key = DependencyManagement::Key;
using Values = DependencyManagement::Values;
using version::VersionConstraint;

const std::set<MinimizedExclusions::Pair> kNoExclusions;

// The default type is empty while key() defaults to "jar", so a test that names no type also
// relies on the two being matched. An empty version means the dependency states none and
// management may supply one.
std::shared_ptr<const Dependency> dependency(std::string name, std::string version, std::string type = "",
                                             std::string classifier = "") {
  Dependency::Fields fields{Module::apply(Organization("org"), ModuleName(std::move(name))),
                            VersionConstraint::apply(std::move(version))};
  // Publication name and extension stay empty because management keys hold only organization,
  // name, type and classifier.
  fields.publication =
      Publication::apply("", Type(std::move(type)), Extension::empty, Classifier(std::move(classifier)));
  return Dependency::apply(std::move(fields));
}

// An empty scope is a configuration with an empty name, which management may fill in.
Project::Entry entry(std::string scope, std::shared_ptr<const Dependency> dependency) {
  return {Variant::Configuration{Configuration(std::move(scope))}, std::move(dependency)};
}

Key key(std::string organization, std::string name, std::string type = "jar", std::string classifier = "") {
  return Key(Organization(std::move(organization)), ModuleName(std::move(name)), Type(std::move(type)),
             Classifier(std::move(classifier)));
}

MinimizedExclusions excluding(std::string name) {
  return MinimizedExclusions::apply({{Organization("org"), ModuleName(std::move(name))}});
}

// Each default, like an empty config or version, stands for management that says nothing on that
// point, so a test sets only the part it is about. The global flag cannot be given here; tests
// that need it call withGlobal on the result.
Values values(std::string config, std::string version, MinimizedExclusions exclusions = MinimizedExclusions::zero(),
              bool optional = false) {
  return Values(Configuration(std::move(config)), VersionConstraint::apply(std::move(version)), std::move(exclusions),
                optional);
}

// Calls every scope used, so that no management entry is held back from being passed down on
// account of its scope.
const auto kAllUsed = [](const Configuration&) { return true; };

// Runs a single declared entry through management and builds it. Leaving out `inherited` is not
// the same as giving empty overrides: without any, a managed version replaces a stated one and
// nothing is passed down to the dependency.
Project::Entry managed(const Project::Entry& declared, const Overrides& own,
                       const std::optional<Overrides>& inherited = std::nullopt, bool force = false,
                       const PropertyDictionary& properties = {}) {
  auto [variant, draft] = depsWithDependencyManagement0({declared}, properties, inherited, own, force, kAllUsed).at(0);
  // The draft is consumed by build, hence the move; the variant may differ from the declared one,
  // as management can fill in a scope.
  return {std::move(variant), std::move(draft).build()};
}

// Copies the values out, so the result does not depend on how long the overrides live. A missing
// key gives nullopt, which equals no Values in a comparison.
std::optional<Values> found(const Overrides& overrides, const Key& key) {
  const Values* values = overrides.get(key);
  return values != nullptr ? std::optional(*values) : std::nullopt;
}

// The dependency the entry at `index` is built as.
std::shared_ptr<const Dependency> built(std::vector<DraftEntry> entries, std::size_t index) {
  // The vector is taken by value, so a caller that passes a named list may build several of its
  // entries: each call moves a draft out of its own copy.
  return std::move(entries.at(index).second).build();
}

// The dependency states "1.0" and the project manages "2.0". The managed version wins without
// inherited overrides, when forced, or when nothing is stated; merely having inherited overrides,
// even empty ones, lets "1.0" stand. A version that the inherited overrides name for the key beats
// both, giving "3.0".
TEST(DepsWithDependencyManagement0, WhenAManagedVersionReplacesAStatedOne) {
  const Overrides own = Overrides::apply({{key("org", "lib"), values("", "2.0")}});
  struct Case {
    const char* name;
    std::string stated;
    // Absent and empty overrides are separate cases here: the first gives "2.0", the second "1.0".
    std::optional<Overrides> inherited;
    bool force;
    std::string expected;
  };
  const Case cases[] = {
      {"no inherited overrides", "1.0", std::nullopt, false, "2.0"},
      {"inherited overrides without the key", "1.0", Overrides::empty(), false, "1.0"},
      {"forced", "1.0", Overrides::empty(), true, "2.0"},
      {"no stated version", "", Overrides::empty(), false, "2.0"},
      {"inherited overrides name the key", "1.0", Overrides::apply({{key("org", "lib"), values("", "3.0")}}), false,
       "3.0"},
  };
  for (const auto& c : cases) {
    const auto result = managed(entry("compile", dependency("lib", c.stated)), own, c.inherited, c.force);
    EXPECT_EQ(result.second->versionConstraint().asString(), c.expected) << c.name;
  }
}

TEST(DepsWithDependencyManagement0, ExclusionsAreAddedAndNeverShrink) {
  const auto declared = dependency("lib", "1.0")->withMinimizedExclusions(excluding("a"));
  // The managed version is empty, so the stated "1.0" stays and only the exclusions change: {a}
  // declared and {b} managed give {a, b}.
  const Overrides own = Overrides::apply({{key("org", "lib"), values("", "", excluding("b"))}});
  const auto result = managed(entry("compile", declared), own);
  EXPECT_EQ(result.second->versionConstraint().asString(), "1.0");
  EXPECT_EQ(result.second->minimizedExclusions(), excluding("a").join(excluding("b")));
  // Asking the exclusions about a module gives false when it is excluded.
  EXPECT_FALSE(result.second->minimizedExclusions().apply(Organization("org"), ModuleName("a")));
}

// The managed scope "provided" goes to the entry without a scope, while the one declared in "test"
// keeps its own. The optional flag can be switched on by management but not off.
TEST(DepsWithDependencyManagement0, ScopeAndOptionalOnlyFillIn) {
  const Overrides own =
      Overrides::apply({{key("org", "lib"), values("provided", "", MinimizedExclusions::zero(), true)}});
  const auto unscoped = managed(entry("", dependency("lib", "1")), own);
  EXPECT_EQ(unscoped.first, Variant(Variant::Configuration{Configuration("provided")}));
  EXPECT_TRUE(unscoped.second->optional());
  const auto scoped = managed(entry("test", dependency("lib", "1")), own);
  EXPECT_EQ(scoped.first, Variant(Variant::Configuration{Configuration("test")}));

  // A managed "not optional" never clears the flag.
  const Overrides notOptional = Overrides::apply({{key("org", "lib"), values("", "2")}});
  EXPECT_TRUE(managed(entry("", dependency("lib", "1")->withOptional(true)), notOptional).second->optional());
}

// The dependency states no version, so a matching key shows as "2" and a miss leaves the version
// empty. An empty type matches a "jar" key, but the classifier must be equal: "tests" is not
// managed by a key with an empty one.
TEST(DepsWithDependencyManagement0, KeysMatchAnEmptyTypeAsJarButNotAnotherClassifier) {
  const struct {
    std::string dependencyType, dependencyClassifier, keyType, keyClassifier;
    bool managed;
  } cases[] = {
      {"", "", "jar", "", true},
      {"jar", "", "jar", "", true},
      {"", "tests", "jar", "", false},
      {"", "tests", "jar", "tests", true},
  };
  for (const auto& c : cases) {
    const Overrides own = Overrides::apply({{key("org", "lib", c.keyType, c.keyClassifier), values("", "2")}});
    const auto result = managed(entry("", dependency("lib", "", c.dependencyType, c.dependencyClassifier)), own);
    EXPECT_EQ(result.second->versionConstraint().asString(), c.managed ? "2" : "")
        << c.dependencyType << "/" << c.dependencyClassifier << " by " << c.keyType << "/" << c.keyClassifier;
  }
  // Management declared without a type manages the "jar" dependencies.
  const Overrides untyped = Overrides::apply(
      DependencyManagement::addDependencies({}, {{Configuration(""), dependency("lib", "2", "")}}, false));
  // The reverse of the first case above: here the dependency says "jar" and the management
  // declaration left its type empty, so addDependencies has to file it under a key that "jar"
  // finds.
  EXPECT_EQ(managed(entry("", dependency("lib", "", "jar")), untyped).second->versionConstraint().asString(), "2");
}

// Substitution must come before matching. Only then does "${g}":lib become org:lib, the same key
// as the second management entry, and "${n}" become "lib". The version "2.0" comes from the first
// entry and the scope "compile" from the second, so both must take part once their keys coincide.
TEST(DepsWithDependencyManagement0, SubstitutesPropertiesInEntriesAndManagementFirst) {
  const Overrides own =
      Overrides::apply({{key("${g}", "lib"), values("", "${v}")}, {key("org", "lib"), values("compile", "")}});
  const auto result =
      managed(entry("", dependency("${n}", "")), own, std::nullopt, false, {{"g", "org"}, {"v", "2.0"}, {"n", "lib"}});
  EXPECT_EQ(result.second->module()->name().value(), "lib");
  EXPECT_EQ(result.second->versionConstraint().asString(), "2.0");
  EXPECT_EQ(result.first, Variant(Variant::Configuration{Configuration("compile")}));
}

// Without inherited overrides the built dependency carries none. With them it carries the
// inherited entry "far" together with the project's own "lib" and "other".
TEST(DepsWithDependencyManagement0, PassesOverridesDownOnlyWhenInheritedOnesArePresent) {
  const Overrides own =
      Overrides::apply({{key("org", "lib"), values("compile", "2.0", MinimizedExclusions::zero(), true)},
                        {key("org", "other"), values("", "5.0")}});
  // No version is stated, since stating another one than "2.0" would drop the managed version from
  // what is passed down.
  const auto declared = entry("", dependency("lib", ""));
  EXPECT_TRUE(managed(declared, own).second->overrides().isEmpty());

  const Overrides inherited = Overrides::apply({{key("org", "far"), values("", "9")}});
  const auto result = managed(declared, own, inherited);
  const Overrides& passed = result.second->overrides();
  EXPECT_EQ(found(passed, key("org", "far")), values("", "9"));
  // Scope and optional flag do not travel down; the version does.
  EXPECT_EQ(found(passed, key("org", "lib")), values("", "2.0"));
  EXPECT_EQ(found(passed, key("org", "other")), values("", "5.0"));
}

// The project states lib "1.0" itself, so the managed "2.0" is taken out of the overrides given to
// app, while the exclusion of x still goes down. With force the managed version replaces "1.0" and
// also travels on.
TEST(DepsWithDependencyManagement0, APassedDownVersionIsDroppedWhereTheProjectStatesAnother) {
  const Overrides own = Overrides::apply({{key("org", "lib"), values("", "2.0", excluding("x"))}});
  const std::vector<Project::Entry> declared = {entry("", dependency("lib", "1.0")), entry("", dependency("app", ""))};
  // Index 1 is app, which management does not name, so its overrides show purely what is passed
  // down.
  const auto withoutForce =
      built(depsWithDependencyManagement0(declared, {}, Overrides::empty(), own, false, kAllUsed), 1)->overrides();
  EXPECT_EQ(found(withoutForce, key("org", "lib")), values("", "", excluding("x")));
  const auto forced =
      built(depsWithDependencyManagement0(declared, {}, Overrides::empty(), own, true, kAllUsed), 1)->overrides();
  EXPECT_EQ(found(forced, key("org", "lib")), values("", "2.0", excluding("x")));
}

// Management entries pass down only where the project uses their scope, each
// scope decided on its own.
TEST(DepsWithDependencyManagement0, OnlyManagementOfUsedScopesIsPassedDown) {
  const Overrides own = Overrides::apply({{key("org", "a"), values("compile", "1")},
                                          {key("org", "b"), values("test", "2")},
                                          {key("org", "c"), values("compile", "3")},
                                          {key("org", "d"), values("", "4")},
                                          {key("org", "e"), values("test", "5")}});
  // Answers false for the empty scope too, so "d" being passed down shows that an entry without a
  // scope goes on whatever the predicate says.
  const auto usesCompile = [](const Configuration& configuration) { return configuration == Configuration("compile"); };
  const auto passed = built(depsWithDependencyManagement0({entry("", dependency("app", ""))}, {}, Overrides::empty(),
                                                          own, false, usesCompile),
                            0)
                          ->overrides();
  // The whole map is compared, so an entry of the unused "test" scope slipping through would fail
  // as well. The scope "compile" itself is emptied on the way down.
  EXPECT_EQ(passed.entries(), (DependencyManagement::Map{{key("org", "a"), values("", "1")},
                                                         {key("org", "c"), values("", "3")},
                                                         {key("org", "d"), values("", "4")}}));
}

// Only an entry the project uses, stating another version for a key the
// inherited overrides leave open, drops the managed version passed down.
TEST(DepsWithDependencyManagement0, WhichStatedVersionsDropAPassedDownOne) {
  const Overrides own = Overrides::apply({{key("org", "lib"), values("", "2.0", excluding("x"))}});
  // Holds the key with exclusions but no version. That is enough to settle it: the stated "1.0"
  // then no longer drops the managed "2.0".
  const Overrides settling = Overrides::apply({{key("org", "lib"), values("", "", excluding("y"))}});
  const auto usesCompile = [](const Configuration& configuration) { return configuration == Configuration("compile"); };
  const struct {
    const char* name;
    std::vector<Project::Entry> declared;
    Overrides inherited;
    std::string passedVersion;
  } cases[] = {
      {"another version", {entry("", dependency("lib", "1.0"))}, Overrides::empty(), ""},
      {"another version in a used scope", {entry("compile", dependency("lib", "1.0"))}, Overrides::empty(), ""},
      {"the managed version", {entry("", dependency("lib", "2.0"))}, Overrides::empty(), "2.0"},
      {"no version", {entry("", dependency("lib", ""))}, Overrides::empty(), "2.0"},
      {"another version in an unused scope", {entry("test", dependency("lib", "1.0"))}, Overrides::empty(), "2.0"},
      {"the managed version and another",
       {entry("", dependency("lib", "2.0")), entry("", dependency("lib", "1.0"))},
       Overrides::empty(),
       ""},
      {"a key the inherited overrides settle", {entry("", dependency("lib", "1.0"))}, settling, "2.0"},
      {"another version for another key", {entry("", dependency("other", "1.0"))}, Overrides::empty(), "2.0"},
  };
  for (const auto& c : cases) {
    const auto passed =
        built(depsWithDependencyManagement0(c.declared, {}, c.inherited, own, false, usesCompile), 0)->overrides();
    const auto lib = found(passed, key("org", "lib"));
    // The entry must still be there when its version was dropped, because its exclusions remain.
    // The assertion also guards the dereference below.
    ASSERT_TRUE(lib) << c.name;
    EXPECT_EQ(lib->versionConstraint().asString(), c.passedVersion) << c.name;
  }
}

// An entry travels down unchanged, its global flag included, unless it must
// lose its scope, its optional flag or its version; a rebuilt one is local.
TEST(DepsWithDependencyManagement0, APassedDownEntryKeepsItsGlobalFlagUnlessRebuilt) {
  // The project states lib "1.0" in each case. A managed entry without version or scope goes down
  // as it is and stays global; dropping "2.0" or "compile" makes a new entry without the flag.
  const struct {
    const char* name;
    Values own;
    Values passed;
  } cases[] = {
      {"no version to drop", values("", "", excluding("x")).withGlobal(true),
       values("", "", excluding("x")).withGlobal(true)},
      {"the version dropped", values("", "2.0", excluding("x")).withGlobal(true), values("", "", excluding("x"))},
      {"the scope dropped", values("compile", "", excluding("x")).withGlobal(true), values("", "", excluding("x"))},
  };
  for (const auto& c : cases) {
    const Overrides own = Overrides::apply({{key("org", "lib"), c.own}});
    // The first entry states the version that can drop the managed one; the second only carries
    // the overrides that are read.
    const std::vector<Project::Entry> declared = {entry("", dependency("lib", "1.0")),
                                                  entry("", dependency("app", ""))};
    const auto passed =
        built(depsWithDependencyManagement0(declared, {}, Overrides::empty(), own, false, kAllUsed), 1)->overrides();
    EXPECT_EQ(found(passed, key("org", "lib")), c.passed) << c.name;
  }
}

// The version, exclusions, optional flag and overrides of one entry all
// change at once; an entry management leaves alone is the declared instance.
TEST(DepsWithDependencyManagement0, EveryChangeReachesTheOneDependencyBuilt) {
  const Overrides own = Overrides::apply({{key("org", "lib"), values("", "2.0", excluding("x"), true)}});
  const Overrides inherited = Overrides::apply({{key("org", "far"), values("", "9")}});
  const auto declared = dependency("lib", "")->withMinimizedExclusions(excluding("a"));
  const auto untouched = dependency("app", "1.0");
  // No key names app and there are no inherited overrides, so build must return the declared
  // pointer and not an equal copy.
  EXPECT_EQ(managed(entry("compile", untouched), own).second.get(), untouched.get());

  const auto withOwn = managed(entry("compile", declared), own, inherited);
  Dependency::Fields expected = declared->fields();
  expected.versionConstraint = VersionConstraint::apply("2.0");
  expected.minimizedExclusions = excluding("a").join(excluding("x"));
  expected.optional = true;
  // Taken from the result, as the pointer comparison needs all fields and this one is checked by
  // its contents below.
  expected.overrides = withOwn.second->overrides();
  EXPECT_EQ(withOwn.second.get(), Dependency::apply(expected).get());
  EXPECT_EQ(found(expected.overrides, key("org", "far")), values("", "9"));
  // Only the managed exclusion x goes down; a belongs to the declared dependency alone, and the
  // optional flag stays behind.
  EXPECT_EQ(found(expected.overrides, key("org", "lib")), values("", "2.0", excluding("x")));
}

// Exclusions edit the draft management left, so one build carries both.
TEST(WithExclusions0, DropsExcludedModulesAndAddsTheExclusionsToTheRest) {
  const std::vector<Project::Entry> entries = {entry("", dependency("a", "1")), entry("", dependency("b", "1"))};
  // Makes new drafts for each call, so the edits of one call cannot show in the next.
  const auto drafts = [&] {
    std::vector<DraftEntry> result;
    for (const auto& [variant, dependency] : entries) result.emplace_back(variant, Dependency::Draft(dependency));
    return result;
  };
  const auto unchanged = withExclusions0(drafts(), kNoExclusions);
  ASSERT_EQ(unchanged.size(), 2u);
  // With nothing to exclude, the drafts are left unedited and build to the declared instances.
  EXPECT_EQ(built(unchanged, 0).get(), entries[0].second.get());
  EXPECT_EQ(built(unchanged, 1).get(), entries[1].second.get());

  // The entry for a is removed, so b moves to index 0. It takes on the exclusion of a, which
  // thereby also reaches what b brings in.
  const auto filtered = withExclusions0(drafts(), {{Organization("org"), ModuleName("a")}});
  ASSERT_EQ(filtered.size(), 1u);
  EXPECT_EQ(built(filtered, 0)->module()->name().value(), "b");
  EXPECT_EQ(built(filtered, 0)->minimizedExclusions(), excluding("a"));

  const Overrides own = Overrides::apply({{key("org", "b"), values("", "2")}});
  // x matches neither entry, so both stay and b is still at index 1. Its draft already holds the
  // managed version "2" when the exclusion is added.
  const auto both = withExclusions0(depsWithDependencyManagement0(entries, {}, std::nullopt, own, false, kAllUsed),
                                    {{Organization("org"), ModuleName("x")}});
  ASSERT_EQ(both.size(), 2u);
  Dependency::Fields expected = entries[1].second->fields();
  expected.versionConstraint = VersionConstraint::apply("2");
  expected.minimizedExclusions = excluding("x");
  EXPECT_EQ(built(both, 1).get(), Dependency::apply(expected).get());
}

TEST(AddDependencies, ALaterListWinsPerKeyAndComesFirst) {
  const auto a1 = entry("", dependency("a", "1"));
  const auto b1 = entry("", dependency("b", "1"));
  const auto a2 = entry("", dependency("a", "2"));
  // The second list replaces a1 with a2 and comes before what is left of the first, giving a2, b1.
  const auto merged = addDependencies({{a1, b1}, {a2}});
  ASSERT_EQ(merged.size(), 2u);
  EXPECT_EQ(merged[0].second.get(), a2.second.get());
  EXPECT_EQ(merged[1].second.get(), b1.second.get());

  // Replacement works between lists, not inside one: two versions under the same key in a single
  // list both stay, in their order.
  const auto repeated = addDependencies({{a1, a2}});
  ASSERT_EQ(repeated.size(), 2u);
  EXPECT_EQ(repeated[0].second.get(), a1.second.get());
  EXPECT_TRUE(addDependencies({}).empty());
}

}  // namespace
}  // namespace dirizada::core
