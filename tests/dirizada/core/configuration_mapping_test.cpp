/*
 * Checks how the selector of a dependency is turned into one that a given project can answer.
 * Projects come in two kinds: those with declared configurations, passed as a set or map, and
 * those with variants, passed as nullopt. For the first kind finalSelector yields a configuration;
 * for the second it yields attributes, or an error if the configuration has no equivalent.
 * fallbackConfigIfNecessary applies that choice to a dependency and returns the same object when
 * nothing changes or the choice fails, which the tests check by address.
 */
#include "dirizada/core/configuration_mapping.h"

#include <gtest/gtest.h>

#include <string>

#include "dirizada/core/dependency.h"
#include "dirizada/core/module.h"

namespace dirizada::core {
namespace {

using AttributesBased = VariantSelector::AttributesBased;
using version::VersionConstraint;

// Read as main(fallback): default if the project declares it, otherwise runtime.
const Configuration kDefaultRuntime("default(runtime)");

// Each entry lists only its direct parents; test and default reach compile through runtime.
const Project::ConfigurationMap kPom = {
    {Configuration("compile"), {}},
    {Configuration("runtime"), {Configuration("compile")}},
    {Configuration("default"), {Configuration("runtime")}},
    {Configuration("test"), {Configuration("runtime")}},
};

ConfigurationSet configurations(std::initializer_list<const char*> names) {
  ConfigurationSet set;
  for (const char* name : names) set.insert(Configuration(name));
  return set;
}

// Module and version are fixed, so two dependencies made here differ in their selector alone.
std::shared_ptr<const Dependency> dependency(VariantSelector selector) {
  Dependency::Fields fields{Module::apply(Organization("org"), ModuleName("lib")), VersionConstraint::apply("1.0")};
  fields.variantSelector = std::move(selector);
  return Dependency::apply(std::move(fields));
}

std::shared_ptr<const Dependency> dependency(std::string configuration) {
  // Wrapping the name in ConfigurationBased picks the overload above; passing the string on would
  // call this function again.
  return dependency(VariantSelector::ConfigurationBased{Configuration(std::move(configuration))});
}

AttributesBased attributes(std::vector<std::pair<std::string, VariantMatcher>> matchers) {
  return AttributesBased::empty0().addAttributes(matchers);
}

// The category and usage that a plain configuration is expected to turn into for a project with
// variants.
AttributesBased library(const VariantMatcher& usage) {
  return attributes({{"org.gradle.category", VariantMatcher::Equals("library")}, {"org.gradle.usage", usage}});
}

TEST(ActualConfiguration, PicksMainThenFallbackThenTheTextItself) {
  // The main name wins if declared, then the fallback, and otherwise the request stays whole,
  // parentheses included: default(runtime) against compile alone is unchanged. A plain name is
  // returned even when it is not declared.
  const struct {
    const char* requested;
    ConfigurationSet declared;
    const char* expected;
  } cases[] = {
      {"default(compile)", configurations({"default", "compile"}), "default"},
      {"default(compile)", configurations({"compile"}), "compile"},
      {"default(runtime)", configurations({"compile"}), "default(runtime)"},
      {"default(runtime)", configurations({"runtime", "compile"}), "runtime"},
      {"other(compile)", configurations({"compile"}), "compile"},
      {"runtime", configurations({}), "runtime"},
      {"compile", configurations({"runtime"}), "compile"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(actualConfiguration(Configuration(c.requested), c.declared), Configuration(c.expected)) << c.requested;
  }
  // The overload for a project's map chooses by its keys; default is declared, so the runtime
  // fallback is not used.
  EXPECT_EQ(actualConfiguration(kDefaultRuntime, kPom), Configuration("default"));
}

TEST(ParentConfigurations, FollowsDeclaredParentsAndEndsOnCycles) {
  // The result includes the starting configuration itself, and one that is not declared, like
  // optional, yields just itself.
  EXPECT_EQ(parentConfigurations(Configuration("test"), kPom), configurations({"test", "runtime", "compile"}));
  EXPECT_EQ(parentConfigurations(Configuration("optional"), kPom), configurations({"optional"}));
  // a and b are each other's parents, so the walk ends only if it skips what it has already seen.
  // The undeclared parent has no entry to follow but still belongs to the result.
  const Project::ConfigurationMap cyclic = {{Configuration("a"), {Configuration("b")}},
                                            {Configuration("b"), {Configuration("a"), Configuration("undeclared")}}};
  EXPECT_EQ(parentConfigurations(Configuration("a"), cyclic), configurations({"a", "b", "undeclared"}));
}

TEST(WithDefaultConfig, OnlyAnEmptyConfigurationGetsTheDefault) {
  // This compares by value, the cases below by address: with nothing to fill in, the same object
  // must come back.
  EXPECT_EQ(*withDefaultConfig(dependency(""), kDefaultRuntime), *dependency("default(runtime)"));
  const auto compile = dependency("compile");
  EXPECT_EQ(withDefaultConfig(compile, kDefaultRuntime).get(), compile.get());
  // A selector with no attributes is not an empty configuration, so the default leaves it alone.
  const auto byAttributes = dependency(AttributesBased::empty0());
  EXPECT_EQ(withDefaultConfig(byAttributes, kDefaultRuntime).get(), byAttributes.get());
}

TEST(FinalSelector, ConfigurationsAgainstConfigurationProjects) {
  // An empty request first becomes default(runtime) and is then resolved against the declared
  // names, giving default in the first row and runtime in the second. The last row shows that an
  // undeclared name is passed through and is no error here.
  const struct {
    const char* requested;
    ConfigurationSet declared;
    const char* expected;
  } cases[] = {
      {"", configurations({"default", "runtime"}), "default"},
      {"", configurations({"runtime"}), "runtime"},
      {"default(compile)", configurations({"compile"}), "compile"},
      {"test", configurations({"compile"}), "test"},
  };
  for (const auto& c : cases) {
    const auto chosen = finalSelector(*dependency(c.requested), c.declared, kDefaultRuntime, AttributesBased::empty0());
    ASSERT_TRUE(chosen.isRight()) << c.requested;
    EXPECT_EQ(chosen.right(), VariantSelector(VariantSelector::ConfigurationBased{Configuration(c.expected)}))
        << c.requested;
    // A project's own map of the same names chooses alike.
    Project::ConfigurationMap declared;
    // The parents stay empty, since only the declared names take part in the choice.
    for (const Configuration& name : c.declared) declared.emplace(name, std::vector<Configuration>{});
    const auto fromMap = finalSelector(*dependency(c.requested), &declared, kDefaultRuntime, AttributesBased::empty0());
    ASSERT_TRUE(fromMap.isRight()) << c.requested;
    EXPECT_EQ(fromMap.right(), chosen.right()) << c.requested;
  }
  // compile is declared and resolves to itself, so no new dependency is needed.
  const auto same = dependency("compile");
  EXPECT_EQ(
      fallbackConfigIfNecessary(same, configurations({"compile"}), kDefaultRuntime, AttributesBased::empty0()).get(),
      same.get());
}

TEST(FinalSelector, ConfigurationsAgainstVariantProjects) {
  const AttributesBased defaults = attributes({{"org.gradle.jvm.environment", VariantMatcher::Equals("standard-jvm")}});
  // The empty request becomes default(runtime), which for variants means a library with runtime
  // usage, added to the default attributes.
  const auto runtime = finalSelector(*dependency(""), std::nullopt, kDefaultRuntime, defaults);
  ASSERT_TRUE(runtime.isRight());
  EXPECT_EQ(runtime.right(), VariantSelector(defaults + library(VariantMatcher::Runtime())));

  // test has no equivalent among variants. finalSelector reports that with the module and version,
  // while fallbackConfigIfNecessary gives no error and hands the dependency back as it was.
  const auto test = dependency("test");
  const auto failed = finalSelector(*test, std::nullopt, kDefaultRuntime, defaults);
  ASSERT_TRUE(failed.isLeft());
  EXPECT_EQ(failed.left().message(), "Cannot find equivalent variants for configuration test of org:lib:1.0");
  EXPECT_EQ(fallbackConfigIfNecessary(test, std::nullopt, kDefaultRuntime, defaults).get(), test.get());
}

TEST(FinalSelector, AttributesAgainstBothKindsOfProjects) {
  const auto platform = attributes({{"org.gradle.category", VariantMatcher::Equals("platform")}});
  // The platform category corresponds to the import configuration, which is chosen although the
  // project declares only compile.
  const auto chosen =
      finalSelector(*dependency(platform), configurations({"compile"}), kDefaultRuntime, AttributesBased::empty0());
  EXPECT_EQ(chosen.right(), VariantSelector(VariantSelector::ConfigurationBased{Configuration("import")}));

  const auto other = attributes({{"custom", VariantMatcher::Equals("x")}});
  // The attribute custom has no corresponding configuration, so the default one is used and
  // resolved against the declared names.
  const auto mappedDefault = finalSelector(*dependency(other), configurations({"default", "compile"}), kDefaultRuntime,
                                           AttributesBased::empty0());
  EXPECT_EQ(mappedDefault.right(), VariantSelector(VariantSelector::ConfigurationBased{Configuration("default")}));

  const auto own = dependency(other);
  // Without default attributes the dependency's own selector is already final, so the next check
  // expects the same object back.
  EXPECT_EQ(finalSelector(*own, std::nullopt, kDefaultRuntime, AttributesBased::empty0()).right(),
            VariantSelector(other));
  EXPECT_EQ(fallbackConfigIfNecessary(own, std::nullopt, kDefaultRuntime, AttributesBased::empty0()).get(), own.get());
  const auto defaults = attributes({{"custom", VariantMatcher::Equals("y")}, {"more", VariantMatcher::Equals("z")}});
  // The dependency's own matcher wins over the default of the same name.
  EXPECT_EQ(finalSelector(*own, std::nullopt, kDefaultRuntime, defaults).right(), VariantSelector(defaults + other));
  // For a shared name + keeps the matcher on its right, so the order of the operands matters:
  // custom is x and not y, while more is still added.
  EXPECT_EQ((defaults + other).matchers().at("custom"), VariantMatcher::Equals("x"));
}

}  // namespace
}  // namespace dirizada::core
