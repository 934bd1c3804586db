/*
 * Checks which dependencies of a project are followed when something depends on it, and in what
 * form. The tests hand finalDependencies the dependency leading to the project, the project itself
 * and a context with defaults and a parent lookup, then read either the followed dependencies or
 * an error. Configurations or variants select the entries, after which properties, management,
 * exclusions, the optional flag and the selector shape each one. The later tests share an
 * InheritedProperties cache between calls and check that it follows the parents found and does not
 * keep projects alive.
 */
#include "dirizada/core/resolution_final_dependencies.h"

#include <gtest/gtest.h>

#include <string>

#include "dirizada/core/dependency.h"
#include "dirizada/core/module.h"

namespace dirizada::core {
namespace {

using AttributesBased = VariantSelector::AttributesBased;
using version::VersionConstraint;

// Each configuration maps to those it extends, and selection follows the chain: asking for "test"
// takes in "runtime" and, through it, "compile". "provided" is left undeclared on purpose, as one
// case asks for it.
const Project::ConfigurationMap kPom = {
    {Configuration("compile"), {}},
    {Configuration("runtime"), {Configuration("compile")}},
    {Configuration("default"), {Configuration("runtime")}},
    {Configuration("test"), {Configuration("runtime")}},
};

// The default selector names no configuration, so the step that fills in a selector has something
// to do. A test that passes its own selector checks that it is kept.
std::shared_ptr<const Dependency> dependency(std::string name,
                                             VariantSelector selector = VariantSelector::emptyConfiguration(),
                                             std::string version = "1") {
  Dependency::Fields fields{Module::apply(Organization("org"), ModuleName(std::move(name))),
                            VersionConstraint::apply(std::move(version))};
  fields.variantSelector = std::move(selector);
  return Dependency::apply(std::move(fields));
}

VariantSelector configuration(std::string name) {
  return VariantSelector::ConfigurationBased{Configuration(std::move(name))};
}

Project::Entry declared(std::string scope, std::shared_ptr<const Dependency> d) {
  return {Variant::Configuration{Configuration(std::move(scope))}, std::move(d)};
}

// Makes org:project:1 with the Maven-like configurations unless others are given. Tests needing
// more, such as parents, properties or overrides, take fields() from the result, change them and
// build a new Project.
Project pom(std::vector<Project::Entry> dependencies, Project::ConfigurationMap configurations = kPom) {
  Project::Fields fields;
  fields.module = Module::apply(Organization("org"), ModuleName("project"));
  fields.version0 = version::Version("1");
  fields.dependencies0 = std::move(dependencies);
  fields.configurations = std::move(configurations);
  return Project(std::move(fields));
}

// Dependencies without a selector of their own get "default(runtime)" unless the configuration
// asked for leads to another one. The lookup finds no project, so a test that needs a parent has
// to replace it.
FinalDependenciesContext context() {
  return {Configuration("default(runtime)"), AttributesBased::empty0(),
          [](const std::shared_ptr<const Module>&, const VersionConstraint&) -> std::shared_ptr<const Project> {
            return nullptr;
          }};
}

// "name@selector" per followed dependency, "!" marking optional ones.
std::vector<std::string> describe(const FinalDependencies& result) {
  // Reads the right side without checking it, so a caller that may get an error should assert
  // isRight first.
  std::vector<std::string> texts;
  for (const auto& d : result.right()) {
    texts.push_back(d->module()->name().value() + "@" + d->variantSelector().repr() + (d->optional() ? "!" : ""));
  }
  return texts;
}

// One dependency for each scope, plus one without any. The order matters, because the expected
// lists follow the order of declaration.
const std::vector<Project::Entry> kScopes = {declared("compile", dependency("c")), declared("runtime", dependency("r")),
                                             declared("test", dependency("t")), declared("provided", dependency("p")),
                                             declared("", dependency("unscoped"))};

// Asking for "default(runtime)" reaches compile and runtime through default, so c and r are
// followed but t is not. Keeping provided dependencies adds p in its declared place. Asking for
// "test" adds t and gives the selector "runtime" instead. The undeclared "provided" matches only
// its own scope: p alone, with its empty selector untouched and without the unscoped entry.
TEST(FinalDependencies, PomScopesFollowedPerSelectedConfiguration) {
  const struct {
    const char* name;
    std::string asked;
    bool keepProvided;
    std::vector<std::string> expected;
  } cases[] = {
      {"default(runtime)",
       "default(runtime)",
       false,
       {"c@default(runtime)", "r@default(runtime)", "unscoped@default(runtime)"}},
      {"provided kept",
       "default(runtime)",
       true,
       {"c@default(runtime)", "r@default(runtime)", "p@default(runtime)", "unscoped@default(runtime)"}},
      {"test", "test", false, {"c@runtime", "r@runtime", "t@runtime", "unscoped@runtime"}},
      {"undeclared configuration", "provided", false, {"p@"}},
  };
  for (const auto& c : cases) {
    FinalDependenciesContext options = context();
    options.keepProvidedDependencies = c.keepProvided;
    const auto result = finalDependencies(dependency("project", configuration(c.asked)),
                                          std::make_shared<const Project>(pom(kScopes)), options);
    ASSERT_TRUE(result.isRight()) << c.name;
    EXPECT_EQ(describe(result), c.expected) << c.name;
  }
}

// The flag of the incoming dependency spreads to c, which was not optional, and leaves o, which
// already was, as it is.
TEST(FinalDependencies, OptionalFromMarksEveryKeptDependencyOptional) {
  const auto alreadyOptional = dependency("o")->withOptional(true);
  const auto result = finalDependencies(dependency("project", configuration("compile"))->withOptional(true),
                                        std::make_shared<const Project>(pom({declared("compile", dependency("c")),
                                                                             declared("compile", alreadyOptional)})),
                                        context());
  EXPECT_EQ(describe(result), (std::vector<std::string>{"c@default(runtime)!", "o@default(runtime)!"}));
}

// "runtime" extends "master", so m is followed, and its explicit "compile(*)" is not replaced by
// the default selector. The entry under "other" lies outside the closure and is dropped.
TEST(FinalDependencies, AnIvyMappingKeepsItsSelectorWithinTheClosure) {
  const Project::ConfigurationMap ivy = {{Configuration("master"), {}},
                                         {Configuration("runtime"), {Configuration("master")}}};
  const auto result = finalDependencies(
      dependency("project", configuration("runtime")),
      std::make_shared<const Project>(pom({declared("master", dependency("m", configuration("compile(*)"))),
                                           declared("other", dependency("x", configuration("a")))},
                                          ivy)),
      context());
  EXPECT_EQ(describe(result), (std::vector<std::string>{"m@compile(*)"}));
}

// Properties, management, the exclusions and optional flag of `from` and the
// selector all change one declared dependency; the one followed carries
// every change.
TEST(FinalDependencies, EveryStepChangesTheOneDependencyFollowed) {
  // Management supplies the version here: lib states none, the key gives "${v}" and the property
  // turns that into "3". The key says "jar" while lib leaves its type unset, and the two still
  // match.
  const auto managedKey =
      DependencyManagement::Key(Organization("org"), ModuleName("lib"), Type("jar"), Classifier(""));
  // "gone" is declared so that the exclusion has an entry to remove; one dependency must remain.
  Project::Fields fields = pom({declared("compile", dependency("lib", VariantSelector::emptyConfiguration(), "")),
                                declared("compile", dependency("gone"))})
                               .fields();
  fields.overrides = Overrides::apply(
      {{managedKey, DependencyManagement::Values(Configuration::empty, VersionConstraint::apply("${v}"),
                                                 MinimizedExclusions::zero(), false)}});
  fields.properties = {{"v", "3"}};
  const MinimizedExclusions excluded = MinimizedExclusions::apply({{Organization("org"), ModuleName("gone")}});
  const auto from =
      dependency("project", configuration("compile"))->withMinimizedExclusions(excluded)->withOptional(true);
  const auto result = finalDependencies(from, std::make_shared<const Project>(std::move(fields)), context());
  ASSERT_TRUE(result.isRight());
  ASSERT_EQ(result.right().size(), 1u);

  Dependency::Fields expected = dependency("lib", VariantSelector::emptyConfiguration(), "")->fields();
  expected.versionConstraint = VersionConstraint::apply("3");
  expected.minimizedExclusions = excluded;
  expected.optional = true;
  expected.variantSelector = configuration("default(runtime)");
  // Copied from the result because the pointer comparison needs it equal; the check of the key
  // afterwards covers its content.
  expected.overrides = result.right()[0]->overrides();
  // Equal fields give one instance, so this single comparison covers version, exclusions, optional
  // flag and selector together.
  EXPECT_EQ(result.right()[0].get(), Dependency::apply(expected).get());
  EXPECT_TRUE(expected.overrides.contains(managedKey));
}

// Unrelated pairs enough to make a project's lists long: the dictionaries of
// long lists are kept, those of short ones made again.
constexpr std::size_t kLongListPadding = 9;
// Numbered names keep the pairs distinct and away from "lib.version": two pairs are "pad.0" and
// "pad.1", and zero gives an empty list.
PropertyList padding(std::size_t pairs) {
  PropertyList padded;
  for (std::size_t at = 0; at < pairs; ++at) padded.emplace_back("pad." + std::to_string(at), "x");
  return padded;
}

// A parent setting "lib.version", and a child whose first dependency, "lib",
// takes its version from it; the child's own properties are `paddingPairs`
// unrelated ones.
struct ParentAndChild {
  std::shared_ptr<const Project> parent;
  std::shared_ptr<const Project> child;
};
// The child names its parent by module and version only, so the returned parent has an effect only
// when the caller's lookup hands it out.
ParentAndChild parentAndChild(std::vector<Project::Entry> more = {}, std::size_t paddingPairs = 0) {
  Project::Fields parentFields = pom({}).fields();
  parentFields.module = Module::apply(Organization("org"), ModuleName("parent"));
  parentFields.properties = {{"lib.version", "7"}};
  auto parent = std::make_shared<const Project>(parentFields);
  std::vector<Project::Entry> declarations = {
      declared("compile", dependency("lib", VariantSelector::emptyConfiguration(), "${lib.version}"))};
  // Extra entries go after lib, since callers read lib as the first dependency followed.
  declarations.insert(declarations.end(), more.begin(), more.end());
  Project::Fields childFields = pom(std::move(declarations)).fields();
  childFields.parent0 = Project::Parent{parent->module(), version::Version("1")};
  childFields.properties = padding(paddingPairs);
  return {std::move(parent), std::make_shared<const Project>(std::move(childFields))};
}

// "${lib.version}" can be resolved only from the parent, giving "7". The excluded entry
// disappears, and lib carries the exclusion on to its own dependencies.
TEST(FinalDependencies, ExclusionsOfFromAndPropertiesOfParentsApply) {
  const auto [parent, child] = parentAndChild({declared("compile", dependency("excluded"))});
  FinalDependenciesContext options = context();
  options.lookup = [&](const std::shared_ptr<const Module>& m, const VersionConstraint&) {
    return m == parent->module() ? parent : nullptr;
  };
  const auto from =
      dependency("project", configuration("compile"))
          ->withMinimizedExclusions(MinimizedExclusions::apply({{Organization("org"), ModuleName("excluded")}}));
  const auto result = finalDependencies(from, child, options);
  ASSERT_EQ(result.right().size(), 1u);
  EXPECT_EQ(result.right()[0]->versionConstraint().asString(), "7");
  EXPECT_FALSE(result.right()[0]->minimizedExclusions().apply(Organization("org"), ModuleName("excluded")));
}

// The properties are kept per project and the parents found: each state
// sharing them sees the parents its own lookup finds, whether a parent or a
// grandparent shows up later or another instance stands under a parent's key,
// and whether the lists are long enough to be kept or not.
TEST(FinalDependencies, KeptPropertiesFollowTheParentsFound) {
  // Puts another module name on copied fields, so that a parent and a grandparent can be made from
  // the same empty project.
  const auto named = [](std::string name, Project::Fields fields) {
    fields.module = Module::apply(Organization("org"), ModuleName(std::move(name)));
    return fields;
  };
  Project::Fields grandFields = named("grand", pom({}).fields());
  grandFields.properties = {{"grand.version", "9"}};
  const auto grand = std::make_shared<const Project>(grandFields);
  Project::Fields parentFields = named("parent", pom({}).fields());
  parentFields.parent0 = Project::Parent{grand->module(), version::Version("1")};
  parentFields.properties = {{"lib.version", "${grand.version}"}};
  const auto parent = std::make_shared<const Project>(parentFields);
  // Changing the fields after `parent` was made does not touch it. The second project has the same
  // module and grandparent but another "lib.version", so a cache that went by module alone would
  // mix the two up.
  parentFields.properties = {{"lib.version", "8"}};
  const auto otherParent = std::make_shared<const Project>(parentFields);

  struct Step {
    std::vector<std::shared_ptr<const Project>> cached;
    std::string version;
  };
  // With no parent the placeholder stays. The parent alone turns it into "${grand.version}", and
  // only with the grandparent does it become "9"; the other parent gives "8" either way. The steps
  // go back and forth, so a dictionary kept from an earlier step would show in a later one.
  const Step steps[] = {
      {{}, "${lib.version}"}, {{parent}, "${grand.version}"}, {{parent, grand}, "9"},      {{}, "${lib.version}"},
      {{otherParent}, "8"},   {{parent}, "${grand.version}"}, {{otherParent, grand}, "8"},
  };
  const auto from = dependency("project", configuration("compile"));
  for (const std::size_t paddingPairs : {std::size_t{0}, kLongListPadding}) {
    const auto child = parentAndChild({}, paddingPairs).child;
    // One child and one cache serve all steps of a round; new ones for each step would hide a
    // stale entry.
    const auto shared = std::make_shared<InheritedProperties>();
    for (std::size_t at = 0; at < std::size(steps); ++at) {
      FinalDependenciesContext options = context();
      options.inheritedProperties = shared;
      // Compares module pointers, although this parent and the child's reference to it come from
      // separate Module::apply calls. It works because equal modules share one instance.
      options.lookup = [&cached = steps[at].cached](const std::shared_ptr<const Module>& m, const VersionConstraint&) {
        for (const auto& project : cached) {
          if (project->module() == m) return project;
        }
        return std::shared_ptr<const Project>();
      };
      EXPECT_EQ(finalDependencies(from, child, options).right().at(0)->versionConstraint().asString(),
                steps[at].version)
          << "step " << at << " with " << paddingPairs << " more pairs";
    }
  }
}

// Runs resolved again from one state share its cache, and each run makes
// its projects anew: the cache must not keep them, nor, once it has grown,
// the parents of those gone.
TEST(InheritedProperties, KeepsNoProjectOnceNoOneHoldsIt) {
  // The cache outlives the projects given to it, while the weak pointers watch those projects
  // without holding them.
  InheritedProperties inherited;
  std::weak_ptr<const Project> child;
  std::weak_ptr<const Project> parent;
  {
    const ParentAndChild made = parentAndChild({}, kLongListPadding);
    // The lambda owns a reference to the parent, so it has to end with the block for the parent to
    // be able to expire.
    const auto lookup = [parent = made.parent](const std::shared_ptr<const Module>&, const VersionConstraint&) {
      return parent;
    };
    const auto dictionary = inherited.of(made.child, lookup);
    const std::string* inheritedVersion = dictionary->find("lib.version");
    ASSERT_NE(inheritedVersion, nullptr);
    EXPECT_EQ(*inheritedVersion, "7");
    child = made.child;
    parent = made.parent;
  }
  // The child must be gone at once. The parent may linger until the cache has grown, which the
  // loop below brings about.
  EXPECT_TRUE(child.expired());
  const ProjectLookup none = [](const std::shared_ptr<const Module>&, const VersionConstraint&) {
    return std::shared_ptr<const Project>();
  };
  Project::Fields kept = pom({}).fields();
  // Padded because the dictionaries of short lists are not kept and would not make the cache grow.
  kept.properties = padding(kLongListPadding);
  // Each project dies right after its call but leaves an entry behind. The loop ends as soon as
  // the parent is released; the bound of 1000 only makes a failing run finish.
  for (int made = 0; made < 1000 && !parent.expired(); ++made) {
    inherited.of(std::make_shared<const Project>(kept), none);
  }
  EXPECT_TRUE(parent.expired());
}

// Has variants described by attributes and no configurations. Each variant has one dependency of
// its own, so the name followed tells which variant was chosen.
Project gradle() {
  Project::Fields fields = pom({}, {}).fields();
  fields.variants = Project::VariantMap{
      {Variant::Attributes{"apiElements"}, {{"org.gradle.category", "library"}, {"org.gradle.usage", "java-api"}}},
      {Variant::Attributes{"runtimeElements"},
       {{"org.gradle.category", "library"}, {"org.gradle.usage", "java-runtime"}}},
  };
  fields.dependencies0 = {
      {Variant::Attributes{"apiElements"}, dependency("api-dep", AttributesBased::empty0())},
      {Variant::Attributes{"runtimeElements"}, dependency("runtime-dep", AttributesBased::empty0())},
  };
  return Project(std::move(fields));
}

// "compile" has to be translated to attributes: it picks the variant whose usage is "java-api",
// and the selector passed on still answers as "compile". "test" has no equivalent among the
// variants, so the result is an error and not an empty list.
TEST(FinalDependencies, GradleVariantProjects) {
  const auto compile = finalDependencies(dependency("project", configuration("compile")),
                                         std::make_shared<const Project>(gradle()), context());
  ASSERT_TRUE(compile.isRight()) << compile.left().message();
  ASSERT_EQ(compile.right().size(), 1u);
  EXPECT_EQ(compile.right()[0]->module()->name().value(), "api-dep");
  EXPECT_EQ(compile.right()[0]->variantSelector().attributesBased()->equivalentConfiguration(),
            Configuration("compile"));

  const auto test = finalDependencies(dependency("project", configuration("test")),
                                      std::make_shared<const Project>(gradle()), context());
  ASSERT_TRUE(test.isLeft());
  // The text names the configuration asked for and the project with its version, as set in pom().
  EXPECT_EQ(test.left().message(), "Cannot find equivalent variants for configuration test of org:project:1");
}

}  // namespace
}  // namespace dirizada::core
