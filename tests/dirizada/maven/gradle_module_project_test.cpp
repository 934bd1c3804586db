/*
 * Checks how an in-memory GradleModule becomes a core::Project. Small builders assemble variants
 * and dependencies, project() converts them, and the assertions read back coordinates,
 * dependencies, constraints, variants and files. Two helpers send a single version object through
 * the same conversion, so the version tables are judged by the resulting constraint text or
 * failure message. The last test starts from JSON instead and compares everything
 * MavenRepositoryInternal::parseModule yields with a project built by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dirizada/core/variant_matcher.h"
#include "dirizada/maven/gradle_module.h"
#include "dirizada/maven/maven_repository_internal.h"
#include "platform/failure.h"

namespace dirizada::maven {
namespace {

using Module = GradleModule;
using version::VersionConstraint;

// Everything except the name starts empty, and availableAt starts unset, so the variant counts as
// living in this module until a test says otherwise.
Module::Variant variant(std::string name) { return Module::Variant{std::move(name), {}, {}, {}, {}, std::nullopt, {}}; }

// The group is fixed, which is why the failure messages expected below name org.acme:util.
// Attributes and strict-version endorsement start unset.
Module::ModuleDependency dependency(std::string module, Module::VersionMembers version) {
  return Module::ModuleDependency{"org.acme", std::move(module), std::move(version), {}, std::nullopt};
}

// The component org.acme:lib:1.0 is fixed here; the expected messages, the default coordinates and
// the matching of a variant's own capability all depend on it.
Module module(std::vector<Module::Variant> variants) {
  return Module{"1.1", {"org.acme", "lib", "1.0", {}}, std::move(variants)};
}

// The constraint a dependency of this version object gets.
std::string constraintOf(Module::VersionMembers version) {
  Module::Variant only = variant("v");
  // With no availableAt on the variant, no relocation entry comes first, so index 0 of the
  // project's dependencies is this one.
  only.dependencies = {dependency("util", std::move(version))};
  return module({only}).project().dependencies0().at(0).second->versionConstraint().asString();
}

// Turns the outcome into text so that a table row can compare it. A version that converts without
// failing gives "no failure", which then shows up as a mismatch instead of passing unnoticed.
std::string failureOf(Module::VersionMembers version) {
  try {
    constraintOf(std::move(version));
  } catch (const platform::Failure& failure) {
    // A failure without a message becomes an empty string, which equals none of the expected
    // messages.
    return failure.message().value_or("");
  }
  return "no failure";
}

TEST(GradleModuleProjectTest, AModuleWithoutVariants) {
  const core::Project project = module({}).project();
  EXPECT_EQ(project.module()->repr(), "org.acme:lib");
  EXPECT_EQ(project.version0().repr(), "1.0");
  // The default configurations are present even though no variant contributed anything.
  EXPECT_EQ(project.configurations(), GradleModule::defaultConfigurations());
  EXPECT_TRUE(project.dependencies0().empty());
  EXPECT_TRUE(project.dependencyManagement0().empty());
  EXPECT_TRUE(project.variants().empty());
  EXPECT_TRUE(project.variantPublications().empty());
  // "All variants are elsewhere" would hold trivially for an empty list, so a module without
  // variants has to be kept from counting as relocated.
  EXPECT_FALSE(project.relocated());
  EXPECT_EQ(project.packagingOpt(), std::nullopt);
}

TEST(GradleModuleProjectTest, VersionShapes) {
  const struct {
    Module::VersionMembers version;
    std::string constraint;
  } cases[] = {
      {{}, ""},
      {{{"requires", "1.0"}}, "1.0"},
      {{{"strictly", "[1.0,2.0)"}}, "[1.0,2.0)"},
      {{{"requires", "1.0"}, {"strictly", "1.5"}}, "1.5"},
      {{{"strictly", "1.5"}, {"reject", "1.4"}}, "1.5"},
      {{{"prefers", "1.2"}}, "1.2"},
      {{{"prefers", "1.2"}, {"reject", "1.1"}}, "1.2"},
  };
  for (const auto& c : cases) EXPECT_EQ(constraintOf(c.version), c.constraint) << c.constraint;
  // A preferred version merges into the requirement.
  const std::string merged = constraintOf({{"requires", "[1.0,2.0)"}, {"prefers", "1.5"}});
  // Looks only for the preferred version inside the text, so the exact way a range and a
  // preference are written together is not pinned.
  EXPECT_NE(merged.find("1.5"), std::string::npos) << merged;
}

// Here reject fails when it stands alone or beside a plain requires, and prefers fails when its
// value is a range. The message prints the members in the order they were given. The last row has
// a different message: 3.0 lies outside [1.0,2.0), so the two cannot be merged, and only the
// requirement is printed.
TEST(GradleModuleProjectTest, UnusableVersionShapesFail) {
  const std::string shape = "Unrecognized dependency version shape for org.acme:util in org.acme:lib:1.0: ";
  const struct {
    Module::VersionMembers version;
    std::string message;
  } cases[] = {
      {{{"reject", "1.0"}}, shape + "Map(reject -> 1.0)"},
      {{{"requires", "1.0"}, {"reject", "2.0"}}, shape + "Map(requires -> 1.0, reject -> 2.0)"},
      {{{"since", "1.0"}}, shape + "Map(since -> 1.0)"},
      {{{"prefers", "[1.0,2.0)"}}, shape + "Map(prefers -> [1.0,2.0))"},
      {{{"requires", "[1.0,2.0)"}, {"prefers", "3.0"}}, "Invalid version specification: Map(requires -> [1.0,2.0))"},
  };
  for (const auto& c : cases) EXPECT_EQ(failureOf(c.version), c.message);
}

// Four variants take different paths through one conversion: apiElements has its own content,
// runtimeElements points to another module, fixtures offers only a foreign capability, and sources
// offers the module's own capability without a version.
TEST(GradleModuleProjectTest, VariantsDependenciesConstraintsAndFiles) {
  Module::Variant api = variant("apiElements");
  api.attributes = {{"org.gradle.usage", {"java-api"}}, {"org.gradle.jvm.version", {"17"}}};
  api.dependencies = {dependency("util", {{"requires", "2.0"}})};
  api.dependencies[0].attributes = {{"org.gradle.category", {"platform"}}};
  api.dependencies[0].endorseStrictVersions = true;
  api.dependencyConstraints = {dependency("core", {{"strictly", "3.0"}})};
  api.files = {{"lib-1.0.jar", "lib-1.0.jar", 3, std::nullopt, std::nullopt, std::nullopt, std::nullopt}};
  Module::Variant moved = variant("runtimeElements");
  moved.availableAt = Module::AvailableAt{"../../other/1.0/other-1.0.module", "org.acme", "other", "1.1"};
  // The file's own value is "false" on purpose: the conversion must overwrite it with "true"
  // because availableAt is set.
  moved.attributes = {{"$relocated", {"false"}}};
  Module::Variant foreign = variant("fixtures");
  foreign.capabilities = {{"org.acme", "lib-fixtures", "1.0"}};
  foreign.dependencies = {dependency("junit", {{"requires", "5"}})};
  Module::Variant anyVersion = variant("sources");
  // An empty capability version still matches org.acme:lib:1.0, so this variant stays selectable.
  anyVersion.capabilities = {{"org.acme", "lib", ""}};

  const core::Project project = module({api, moved, foreign, anyVersion}).project();
  // One relocated variant out of four does not relocate the project.
  EXPECT_FALSE(project.relocated());
  // Relocations first, then every variant's dependencies in file order.
  std::vector<std::string> dependencies;
  for (const auto& [key, dep] : project.dependencies0()) {
    dependencies.push_back(key.toString() + " " + dep->module()->repr() + ":" + dep->versionConstraint().asString() +
                           (dep->endorseStrictVersions() ? " endorsing" : ""));
  }
  // runtimeElements is second in the input, yet its relocation to other:1.1 leads the list. The
  // junit dependency of fixtures is kept although that variant is missing from variants().
  EXPECT_EQ(dependencies, (std::vector<std::string>{"Attributes(runtimeElements) org.acme:other:1.1",
                                                    "Attributes(apiElements) org.acme:util:2.0 endorsing",
                                                    "Attributes(fixtures) org.acme:junit:5"}));
  // A relocation entry carries no attributes of its own; the platform attribute of util stays with
  // util at index 1.
  EXPECT_TRUE(project.dependencies0()[0].second->variantSelector().attributesBased()->isEmpty());
  EXPECT_EQ(project.dependencies0()[1].second->variantSelector().attributesBased()->repr(),
            "{ org.gradle.category=platform }");
  // Dependency constraints go to dependency management and do not appear among the dependencies
  // above.
  ASSERT_EQ(project.dependencyManagement0().size(), 1u);
  EXPECT_EQ(project.dependencyManagement0()[0].second->module()->repr(), "org.acme:core");

  // The variant naming only another capability is left out of the variants, not of the files.
  std::vector<std::string> variants;
  for (const auto& [key, attributes] : project.variants()) variants.push_back(key.variantName);
  EXPECT_EQ(variants, (std::vector<std::string>{"apiElements", "runtimeElements", "sources"}));
  EXPECT_EQ(project.variants().at({"apiElements"}),
            (core::VariantAttributeMap{{"org.gradle.jvm.version", "17"}, {"org.gradle.usage", "java-api"}}));
  EXPECT_EQ(project.variants().at({"runtimeElements"}).at("$relocated"), "true");
  // All four variants have an entry, including the two without files.
  EXPECT_EQ(project.variantPublications().size(), 4u);
  EXPECT_EQ(project.variantPublications().at({"apiElements"}),
            (std::vector<core::VariantPublication>{{"lib-1.0.jar", "lib-1.0.jar"}}));
  // The result is the dependency on the new location rather than a yes or no, so callers can
  // follow it.
  EXPECT_EQ(project.isRelocatedVariant({"runtimeElements"})->module()->repr(), "org.acme:other");
}

TEST(GradleModuleProjectTest, RelocationNeedsEveryVariantElsewhere) {
  Module::Variant moved = variant("runtimeElements");
  moved.availableAt = Module::AvailableAt{"u", "org.acme", "other", "1.1"};
  // A single moved variant is enough when it is the only one; adding one that stays here turns the
  // answer to false.
  EXPECT_TRUE(module({moved}).project().relocated());
  EXPECT_FALSE(module({moved, variant("apiElements")}).project().relocated());
}

TEST(GradleModuleProjectTest, TheOverrideGivesCoordinatesAndTheCapabilityTest) {
  Module::Variant own = variant("v");
  // This capability matches the override passed below and not the file's own org.acme:lib, so the
  // variant survives only if the test for foreign capabilities uses the overriding coordinates.
  own.capabilities = {{"org.asked", "asked", "2.0"}};
  const core::Project project = module({own}).project(Module::Component{"org.asked", "asked", "2.0", {}});
  EXPECT_EQ(project.module()->repr(), "org.asked:asked");
  EXPECT_EQ(project.version0().repr(), "2.0");
  EXPECT_EQ(project.variants().size(), 1u);
  // Same names: both contribute dependencies; the later entry wins.
  Module::Variant first = variant("same");
  first.files = {{"a", "a", std::nullopt, {}, {}, {}, {}}};
  Module::Variant second = variant("same");
  second.files = {{"b", "b", std::nullopt, {}, {}, {}, {}}};
  // Were the two file lists joined, index 0 would be "a"; finding "b" there shows that the second
  // list replaced the first.
  EXPECT_EQ(module({first, second}).project().variantPublications().at({"same"}).at(0).name, "b");
}

}  // namespace
}  // namespace dirizada::maven

namespace dirizada::maven {
namespace {

// Compares whole projects, so a change to any compared field fails here even if no narrower test
// looks at it.
TEST(GradleModuleProjectTest, AHandWrittenFileGivesExactlyThisProject) {
  // The JVM version is a JSON number and must come out as the text "11". The size and sha1 of the
  // first file have no counterpart in the expected project.
  const std::string text = R"({
    "formatVersion": "1.1",
    "component": {"group": "org.acme", "module": "lib", "version": "1.0"},
    "variants": [
      {"name": "apiElements", "attributes": {"org.gradle.usage": "java-api", "org.gradle.jvm.version": 11},
       "dependencies": [{"group": "org.acme", "module": "util", "version": {"requires": "2.0"},
                         "attributes": {"org.gradle.category": "platform"}}],
       "dependencyConstraints": [{"group": "org.acme", "module": "core", "version": {"strictly": "3.0"},
                                  "endorseStrictVersions": true}],
       "files": [{"name": "lib-1.0.jar", "url": "lib-1.0.jar", "size": 3, "sha1": "abc"}],
       "capabilities": [{"group": "org.acme", "name": "lib", "version": "1.0"}]},
      {"name": "fixtures", "capabilities": [{"group": "org.acme", "name": "lib-test-fixtures", "version": "1.0"}],
       "files": [{"name": "lib-1.0-test-fixtures.jar", "url": "lib-1.0-test-fixtures.jar"}]},
      {"name": "kotlin", "available-at": {"url": "../../lib-kotlin/1.0/lib-kotlin-1.0.module", "group": "org.acme",
                                          "module": "lib-kotlin", "version": "1.0"}}
    ]})";
  const auto asked = core::Module::apply(core::Organization("org.acme"), core::ModuleName("lib"));
  const auto parsed = MavenRepositoryInternal::parseModule(asked, "1.0", text, "file:///repo/lib-1.0.module");
  // gtest evaluates the streamed operand only when the assertion fails, so left() is not called on
  // a successful result.
  ASSERT_TRUE(parsed.isRight()) << parsed.left();

  // These local lambdas hide the helpers of the same names above; they build core objects, while
  // the outer ones build Gradle module parts.
  const auto module = [](const std::string& name) {
    return core::Module::apply(core::Organization("org.acme"), core::ModuleName(name));
  };
  const auto selector = [](std::vector<std::pair<std::string, std::string>> attributes) {
    core::VariantSelector::AttributesBased::Matchers matchers;
    for (const auto& [name, value] : attributes) matchers.insert(core::VariantMatcher::fromString(name, value));
    return core::VariantSelector::AttributesBased(std::move(matchers));
  };
  const auto dependency = [&](const std::string& name, version::VersionConstraint constraint,
                              core::VariantSelector::AttributesBased attributes) {
    core::Dependency::Fields fields{module(name), std::move(constraint)};
    fields.variantSelector = std::move(attributes);
    return core::Dependency::apply(std::move(fields));
  };
  const core::Variant api = core::Variant::Attributes{"apiElements"};
  const core::Variant kotlin = core::Variant::Attributes{"kotlin"};
  core::Project::Fields expected;
  expected.module = asked;
  expected.version0 = version::Version("1.0");
  expected.configurations = GradleModule::defaultConfigurations();
  // kotlin is last in the JSON but first here, because relocations precede ordinary dependencies.
  expected.dependencies0 = {
      {kotlin,
       dependency("lib-kotlin", version::VersionConstraint::fromVersion(version::Version("1.0")), selector({}))},
      {api,
       dependency("util", version::VersionConstraint::apply("2.0"), selector({{"org.gradle.category", "platform"}}))},
  };
  // A strictly version yields the same constraint as a plain "3.0", and the endorsement flag must
  // survive on a constraint as well as on a dependency.
  expected.dependencyManagement0 = {
      {api,
       dependency("core", version::VersionConstraint::apply("3.0"), selector({}))->withEndorseStrictVersions(true)}};
  // fixtures is absent because its only capability is lib-test-fixtures, and kotlin gains
  // "$relocated" without having declared any attribute.
  expected.variants =
      core::Project::VariantMap{{{"apiElements"}, {{"org.gradle.jvm.version", "11"}, {"org.gradle.usage", "java-api"}}},
                                {{"kotlin"}, {{"$relocated", "true"}}}};
  // fixtures reappears here with its file, and kotlin keeps an empty list.
  expected.variantPublications =
      core::Project::VariantPublicationMap{{{"apiElements"}, {{"lib-1.0.jar", "lib-1.0.jar"}}},
                                           {{"fixtures"}, {{"lib-1.0-test-fixtures.jar", "lib-1.0-test-fixtures.jar"}}},
                                           {{"kotlin"}, {}}};
  EXPECT_EQ(parsed.right(), core::Project(std::move(expected))) << parsed.right().toString();
}

}  // namespace
}  // namespace dirizada::maven
