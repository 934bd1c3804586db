/*
 * Checks Project, a value built from a Fields struct, and what it derives from those fields: the
 * actual version, parent key, configuration closure, variant equivalents, relocation and the
 * choice of a variant. Most tests start from baseFields, which describes org:lib:1.0, set the few
 * fields that matter and compare the derived result. Several derived values are computed once and
 * kept or shared, so the tests also follow them through copies, moves, assignments and setters.
 * The rest covers equality, hash and text form.
 */
#include "dirizada/core/project.h"

#include <gtest/gtest.h>

namespace dirizada::core {
namespace {

using version::Version;
using M = VariantMatcher;
using AttributesBased = VariantSelector::AttributesBased;

const std::string kCategory = "org.gradle.category";
const std::string kUsage = "org.gradle.usage";

std::shared_ptr<const Module> moduleNamed(const char* name) {
  return Module::apply(Organization("org"), ModuleName(name));
}

std::shared_ptr<const Dependency> dependencyOn(const char* name) {
  return Dependency::apply({moduleNamed(name), version::VersionConstraint::apply("1.0")});
}

Project::Fields baseFields() {
  Project::Fields fields;
  fields.module = moduleNamed("lib");
  fields.version0 = Version("1.0");
  return fields;
}

// The given variants replace any already in fields, so set them through the first argument and use
// fields for everything else.
Project withVariants(Project::VariantMap variants, Project::Fields fields = baseFields()) {
  fields.variants = std::move(variants);
  return Project(std::move(fields));
}

Variant named(const char* name) { return Variant::Attributes{name}; }

TEST(Project, ActualVersionPrefersTheFetchedOne) {
  const Project declared(baseFields());
  EXPECT_EQ(declared.actualVersion0(), Version("1.0"));
  // The base version 1.0 stays in version0; the fetched version is a separate field that takes
  // precedence once it is set.
  EXPECT_EQ(declared.withActualVersionOpt0(Version("1.0-20240101")).actualVersion0(), Version("1.0-20240101"));
}

// A project made from another takes its parent key along only where both
// name the same parent.
TEST(Project, AParentKeyTakenAlongIsTheProjectsOwn) {
  const auto withParent = [](const char* name, const char* version) {
    Project::Fields fields = baseFields();
    fields.parent0 = Project::Parent{moduleNamed(name), Version(version)};
    return fields;
  };
  const Project source(withParent("parent", "1"));
  (void)source.parentKey();
  const struct {
    const char* name;
    Project::Fields fields;
  } cases[] = {
      {"the same parent", withParent("parent", "1")},
      {"another version", withParent("parent", "2")},
      {"another module", withParent("other", "1")},
  };
  for (const auto& c : cases) {
    const Project made(Project::Fields(c.fields), source);
    // The expected key is built from the case's own fields, never from the source: for "another
    // version" it must hold version 2 although the source has computed one with version 1.
    const ModuleVersion expected{c.fields.parent0->first,
                                 version::VersionConstraint::fromVersion(c.fields.parent0->second)};
    EXPECT_EQ(made.parentKey(), expected) << c.name;
  }
}

// Derived values computed once must follow the fields they were computed
// from through every copy, move and assignment, never stay behind.
TEST(Project, DerivedValuesFollowTheirFields) {
  const auto withParent = [](const char* parent) {
    Project::Fields fields = baseFields();
    fields.parent0 = Project::Parent{moduleNamed(parent), Version("1")};
    return Project(std::move(fields));
  };
  const auto keyOf = [](const char* parent) {
    return ModuleVersion{moduleNamed(parent), version::VersionConstraint::fromVersion(Version("1"))};
  };
  // Forces the derived values to exist before an object is copied, moved or overwritten. A stale
  // value can only show up if there was one to begin with.
  const auto computed = [](const Project& project) {
    (void)project.parentKey();
    (void)project.hash();
  };
  const Project first = withParent("first");
  const Project second = withParent("second");
  computed(first);
  computed(second);

  Project assigned = first;
  computed(assigned);
  // The target already holds the key and hash of "first" at this point; if assignment replaced
  // only the fields, parentKey would still name the old parent.
  assigned = second;
  EXPECT_EQ(assigned.parentKey(), keyOf("second"));
  EXPECT_EQ(assigned.hash(), second.hash());

  Project source = first;
  computed(source);
  Project moved = std::move(source);
  EXPECT_EQ(moved.parentKey(), keyOf("first"));
  EXPECT_EQ(moved.hash(), first.hash());
  source = second;  // NOLINT: a moved-from project takes new fields
  EXPECT_EQ(source.parentKey(), keyOf("second"));
  EXPECT_EQ(source.hash(), second.hash());

  // Move assignment onto an object whose derived values are filled in, since the expectations
  // above have just asked moved for its key and hash.
  moved = std::move(source);
  EXPECT_EQ(moved.parentKey(), keyOf("second"));
  EXPECT_EQ(moved.hash(), second.hash());
}

TEST(Project, AllConfigurationsIsTheInheritanceClosure) {
  Project::Fields fields = baseFields();
  // Only direct parents are declared. The closure has to add the indirect one, so test reaches
  // compile through runtime.
  fields.configurations = {{Configuration::compile, {}},
                           {Configuration::runtime, {Configuration::compile}},
                           {Configuration::test, {Configuration::runtime}}};
  const Project project(std::move(fields));
  const auto& closure = project.allConfigurations();
  EXPECT_EQ(closure.at(Configuration::test),
            (std::set<Configuration>{Configuration::compile, Configuration::runtime, Configuration::test}));
  // Compares addresses, not contents: the second call must return a reference to the same map.
  EXPECT_EQ(&project.allConfigurations(), &closure);  // computed once
  // A copy made by a setter computes its own.
  const Project copy = project.withConfigurations({{Configuration::compile, {}}});
  EXPECT_EQ(copy.allConfigurations().size(), 1u);
  // Equal configuration maps share one closure.
  const Project plainCopy = project;  // NOLINT: the copy is the point
  EXPECT_EQ(&plainCopy.allConfigurations(), &closure);
  // So do projects whose equal maps were declared apart, and the maps too.
  const Project twin = copy.withConfigurations(project.configurations());
  // The addresses show that sharing depends on content: twin came from copy, whose configurations
  // were different, and joins the project's map and closure once it is given an equal map.
  EXPECT_EQ(&twin.configurations(), &project.configurations());
  EXPECT_EQ(&twin.allConfigurations(), &closure);
  Project moved = Project(project);
  EXPECT_EQ(moved, project);
  EXPECT_EQ(moved.hash(), project.hash());
}

TEST(Project, EquivalentConfigurationsOfVariants) {
  struct Case {
    VariantAttributeMap attributes;
    std::optional<Configuration> expected;
  };
  // A category of library or platform is needed together with a single recognised usage. A usage
  // without a category gives nothing, and neither does enforced-platform nor a usage that lists
  // two alternatives.
  const Case cases[] = {
      {{{kCategory, "platform"}, {kUsage, "java-api"}}, Configuration::compile},
      {{{kCategory, "library"}, {kUsage, "java-api"}}, Configuration::compile},
      {{{kCategory, "platform"}, {kUsage, "java-runtime"}}, Configuration::runtime},
      {{{kCategory, "platform"}}, std::nullopt},
      {{{kCategory, "enforced-platform"}, {kUsage, "java-api"}}, std::nullopt},
      // "api" as a usage is the api family, which counts as compile too.
      {{{kCategory, "library"}, {kUsage, "api"}}, Configuration::compile},
      {{{kCategory, "library"}, {kUsage, "java-api|java-runtime"}}, std::nullopt},
      {{{kUsage, "java-api"}}, std::nullopt},
  };
  for (const Case& c : cases) {
    const Project project = withVariants({{{"v"}, c.attributes}});
    const auto& equivalents = project.depMgmtEquivalentConfigurations();
    const auto found = equivalents.find({"v"});
    // A variant without an equivalent has no entry in the map, which is turned into nullopt here
    // to match the table.
    const std::optional<Configuration> actual =
        found == equivalents.end() ? std::nullopt : std::optional<Configuration>(found->second);
    EXPECT_EQ(actual, c.expected) << platform::textOf(c.attributes);
  }
}

TEST(Project, RelocatedVariant) {
  const auto target = dependencyOn("moved");
  struct Case {
    VariantAttributeMap attributes;
    std::vector<Project::Entry> dependencies;
    std::shared_ptr<const Dependency> expected;
  };
  // A variant counts as relocated only if the attribute is exactly "true", in lower case, and
  // exactly one dependency belongs to that variant. Dependencies of other variants do not count,
  // so the first case still yields its target; two for the same variant, or none, yield null.
  const Case cases[] = {
      {{{"$relocated", "true"}}, {{named("v"), target}, {named("other"), dependencyOn("x")}}, target},
      {{{"$relocated", "true"}}, {{named("v"), target}, {named("v"), dependencyOn("x")}}, nullptr},
      {{{"$relocated", "true"}}, {}, nullptr},
      {{{"$relocated", "TRUE"}}, {{named("v"), target}}, nullptr},
      {{}, {{named("v"), target}}, nullptr},
      // A configuration of the same name is another variant.
      {{{"$relocated", "true"}}, {{Variant::Configuration{Configuration("v")}, target}}, nullptr},
  };
  for (const Case& c : cases) {
    Project::Fields fields = baseFields();
    fields.dependencies0 = c.dependencies;
    const Project project = withVariants({{{"v"}, c.attributes}}, std::move(fields));
    // Pointers are compared, so the result must be the dependency object held by the project and
    // not merely an equal one.
    EXPECT_EQ(project.isRelocatedVariant({"v"}), c.expected) << platform::textOf(c.attributes);
  }
  // Asking about a variant that the project does not declare gives null.
  EXPECT_EQ(withVariants({}).isRelocatedVariant({"v"}), nullptr);
}

// Reduces a choice to one string, so that tables can list a variant name for success and the full
// message for failure side by side.
std::string chosenOrMessage(const Project::VariantChoice& choice) {
  return choice.isRight() ? choice.right().variantName : choice.left().message();
}

const AttributesBased kApiLibrary({{kCategory, M::Equals("library")}, {kUsage, M::Api()}});

TEST(Project, VariantChoiceWithoutVariants) {
  const Project project(baseFields());
  // With no variants to list, the message ends right after the line break that follows "among:".
  EXPECT_EQ(chosenOrMessage(project.variantFor(kApiLibrary)),
            "No variant found in org:lib:1.0 for { org.gradle.category=library, org.gradle.usage=api } among:\n");
}

TEST(Project, VariantChoicePrefersTheBestScore) {
  // The score has two parts compared in order: how many attributes match, then how early the
  // matching alternative stands in AnyOf. x=b with y=y scores (2, 0), and x=a alone scores (1, 1).
  // An attribute the variant lacks only earns nothing, while one with a value that does not match
  // rejects the variant.
  const AttributesBased ranked({{"x", M::AnyOf({M::Equals("a"), M::Equals("b")})}, {"y", M::Equals("y")}});
  struct Case {
    Project::VariantMap variants;
    std::string expected;
  };
  const Case cases[] = {
      // (2, 0) beats (1, 1).
      {{{{"both"}, {{"x", "b"}, {"y", "y"}}}, {{"one"}, {{"x", "a"}}}}, "both"},
      // (2, 1) beats (2, 0).
      {{{{"first"}, {{"x", "a"}, {"y", "y"}}}, {{"second"}, {{"x", "b"}, {"y", "y"}}}}, "first"},
      // A rejected variant does not count, however much it declares.
      {{{{"bad"}, {{"x", "c"}, {"y", "y"}}}, {{"good"}, {{"y", "y"}}}}, "good"},
      // Two at the best score fail, a third with a lower score is left out, names in order.
      {{{{"z"}, {{"x", "a"}}}, {{"b"}, {{"x", "a"}}}, {{"low"}, {{"x", "b"}}}},
       "Found too many variants in org:lib:1.0 for { x=a | b, y=y }\nb: {\n  x: a\n}\nz: {\n  x: a\n}"},
  };
  for (const Case& c : cases) EXPECT_EQ(chosenOrMessage(withVariants(c.variants).variantFor(ranked)), c.expected);
}

// Dependency management without dependencies is what makes a project count as a BOM in these
// tests; passing true adds a dependency and so takes that status away.
Project::Fields bomFields(bool withDependencies) {
  Project::Fields fields = baseFields();
  fields.dependencyManagement0 = {{named("platformElements"), dependencyOn("managed")}};
  if (withDependencies) fields.dependencies0 = {{named("platformElements"), dependencyOn("dep")}};
  return fields;
}

TEST(Project, LibraryRequestsAgainstAGradleBomRetryAsPlatform) {
  const Project::VariantMap platformVariants = {
      {{"platformElements"}, {{kCategory, "platform"}, {kUsage, "java-api"}}}};
  // The first attempt fails because library does not match platform. The retry asks for platform
  // instead, keeps the api usage, and finds java-api.
  const Project bom = withVariants(platformVariants, bomFields(false));
  EXPECT_EQ(chosenOrMessage(bom.variantFor(kApiLibrary)), "platformElements");

  // The retry finds nothing either: the error reports the platform request.
  const Project runtimeOnly =
      withVariants({{{"platformElements"}, {{kCategory, "platform"}, {kUsage, "java-runtime"}}}}, bomFields(false));
  // The usage java-runtime does not match api, so changing the category is not enough. The message
  // shows platform where the caller asked for library, which tells that the retry took place.
  EXPECT_EQ(chosenOrMessage(runtimeOnly.variantFor(kApiLibrary)),
            "No variant found in org:lib:1.0 for { org.gradle.category=platform, org.gradle.usage=api } among:\n"
            "platformElements: {\n  org.gradle.category: platform\n  org.gradle.usage: java-runtime\n}");

  // With dependencies of its own it is no BOM: no retry, the caller's request is reported.
  const Project withDeps = withVariants(platformVariants, bomFields(true));
  EXPECT_EQ(chosenOrMessage(withDeps.variantFor(kApiLibrary)),
            "No variant found in org:lib:1.0 for { org.gradle.category=library, org.gradle.usage=api } among:\n"
            "platformElements: {\n  org.gradle.category: platform\n  org.gradle.usage: java-api\n}");

  // Nor without dependency management.
  const Project plain = withVariants(platformVariants);
  EXPECT_TRUE(plain.variantFor(kApiLibrary).isLeft());
  // A request that is not for a library gets no retry.
  const AttributesBased apiOnly({{kUsage, M::Api()}});
  // The request names no category, so the platform variant matches on usage at the first attempt.
  EXPECT_EQ(chosenOrMessage(bom.variantFor(apiOnly)), "platformElements");
}

TEST(Project, EqualityAndHash) {
  const Project project(baseFields());
  Project::Fields otherInfo = baseFields();
  Info described;
  described.description = "described";
  otherInfo.info = described;
  EXPECT_NE(project, Project(otherInfo));
  // Shared fields compare by value, not by the block that holds them.
  Project::Fields sameInfo = baseFields();
  sameInfo.info = Info(otherInfo.info.get());
  EXPECT_EQ(Project(otherInfo), Project(sameInfo));
  EXPECT_EQ(Project(otherInfo).hash(), Project(sameInfo).hash());

  // Setting a field to an equal value must leave both equality and hash as they were.
  const Project same = project.withVersion0(Version("1.0"));
  EXPECT_EQ(project, same);
  EXPECT_EQ(project.hash(), same.hash());
  EXPECT_NE(project, project.withVersion0(Version("1.0.0")));
  EXPECT_NE(project, project.withPackagingOpt(Type::pom));
  EXPECT_NE(project, project.withProperties({{"a", "1"}}));
  // The actual version would read 1.0 either way. The projects still differ, because equality
  // looks at whether the field is set and not at the version derived from it.
  EXPECT_NE(project, project.withActualVersionOpt0(Version("1.0")));
  EXPECT_NE(project, project.withVariants({{{"v"}, {}}}));
  EXPECT_NE(project, project.withDependencies0({{Variant::emptyConfiguration(), dependencyOn("x")}}));
  // The dependencies come from two separate calls, so this asks for equality by content.
  EXPECT_EQ(project.withDependencies0({{Variant::emptyConfiguration(), dependencyOn("x")}}),
            project.withDependencies0({{Variant::emptyConfiguration(), dependencyOn("x")}}));
}

TEST(Project, TextForm) {
  Project::Fields fields = baseFields();
  fields.configurations = {{Configuration::runtime, {Configuration::compile}}};
  fields.parent0 = Project::Parent{moduleNamed("parent"), Version("2")};
  // Properties are a list of pairs, so a repeated name keeps both values in the order given, and
  // the text shows both.
  fields.properties = {{"a", "1"}, {"a", "2"}};
  fields.packagingOpt = Type::pom;
  fields.variants = Project::VariantMap{{{"v"}, {{"k", "x"}}}};
  fields.variantPublications = Project::VariantPublicationMap{{{"v"}, {VariantPublication{"f.jar", "f.jar"}}}};
  // The fields appear by position without names, so adding or reordering one changes this text.
  // Unset values print as None and set ones inside Some. The overrides part is taken from its own
  // toString, so its format is not fixed here.
  EXPECT_EQ(Project(fields).toString(),
            "Project(org:lib, Version(1.0), List(), Map(Configuration(runtime) -> List(Configuration(compile))), "
            "Some((org:parent,Version(2))), List(), List((a,1), (a,2)), List(), None, None, Some(Type(pom)), false, "
            "None, List(), Info(, , List(), None, None, List()), " +
                Overrides::empty().toString() +
                ", Map(Attributes(v) -> Map(k -> x)), Map(Attributes(v) -> List(VariantPublication(f.jar, f.jar))))");
}

}  // namespace
}  // namespace dirizada::core
