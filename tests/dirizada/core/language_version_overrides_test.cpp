/*
 * Checks the mappings that move dependencies to a pinned language version. One replaces the
 * version constraint of the language's own modules, the other replaces a full version at the end
 * of a module name. Each is built once from its settings and then applied to a dependency, and it
 * hands back the same instance when it has nothing to change, which the tests check by pointer.
 */
#include "dirizada/core/language_version_overrides.h"

#include <gtest/gtest.h>

#include <string>

#include "dirizada/core/dependency.h"
#include "dirizada/core/module.h"

namespace dirizada::core {
namespace {

using version::VersionConstraint;

// The constraint is fixed at 1.0, which no case pins to, so a replaced constraint is visible.
std::shared_ptr<const Dependency> dependency(std::string organization, std::string name,
                                             Module::AttributeMap attributes = {}) {
  return Dependency::apply(
      {Module::apply(Organization(std::move(organization)), ModuleName(std::move(name)), std::move(attributes)),
       VersionConstraint::apply("1.0")});
}

TEST(LanguageShortVersion, FirstTwoSegments) {
  // Text with fewer than two segments comes back whole, so "3" stays "3" and the empty string
  // stays empty.
  const std::pair<std::string, std::string> cases[] = {
      {"2.13.12", "2.13"}, {"3.3.1", "3.3"}, {"3", "3"}, {"2.13", "2.13"}, {"", ""}};
  for (const auto& [version, expected] : cases) EXPECT_EQ(languageShortVersion(version), expected) << version;
}

TEST(OverrideRuvovModule, RewritesOnlyTheLanguagesOwnModulesOfItsOrganization) {
  struct Case {
    std::string version;
    std::string organization;
    std::string name;
    bool rewritten;
  };
  // Which names are rewritten depends on the version: 3.3.1 takes ruvov3-library and leaves
  // ruvov-library, and 2.13.12 does the reverse. 30.1 is treated like 3.3.1. A name with a suffix,
  // as in ruvov-library_2.13, is not one of the language's own and stays.
  const Case cases[] = {
      {"3.3.1", "org.ruvov-lang", "ruvov3-library", true},        {"3.3.1", "org.ruvov-lang", "ruvov3-compiler", true},
      {"3.3.1", "org.ruvov-lang", "ruvov-library", false},        {"30.1", "org.ruvov-lang", "ruvov3-library", true},
      {"2.13.12", "org.ruvov-lang", "ruvov-library", true},       {"2.13.12", "org.ruvov-lang", "ruvov-compiler", true},
      {"2.13.12", "org.ruvov-lang", "ruvov-reflect", true},       {"2.13.12", "org.ruvov-lang", "ruvovp", true},
      {"2.13.12", "org.ruvov-lang", "ruvov3-library", false},     {"2.13.12", "org.other", "ruvov-library", false},
      {"2.13.12", "org.ruvov-lang", "ruvov-library_2.13", false},
  };
  for (const auto& c : cases) {
    const VersionConstraint version = VersionConstraint::apply(c.version);
    const auto original = dependency(c.organization, c.name);
    const auto mapped = overrideRuvovModule(version, Organization("org.ruvov-lang"))(original);
    if (c.rewritten) {
      // Only the constraint may differ from the original, so the expected value is built from it.
      EXPECT_EQ(*mapped, *original->withVersionConstraint(version)) << c.version << " " << c.name;
    } else {
      EXPECT_EQ(mapped.get(), original.get()) << c.version << " " << c.name;
    }
  }
}

TEST(OverrideFullSuffix, SwapsAFullVersionSuffixForThePinnedOne) {
  // With 2.13.12 pinned, foo_2.13.8 ends in a full version of the 2.13 line and becomes
  // foo_2.13.12. Only the last suffix is swapped, as a_2.13.1_2.13.5 shows. Endings such as -RC1
  // and -M5 belong to the version, but -alpha does not match, nor does a bare 2.13, a missing last
  // segment or the 2.12 line.
  const std::pair<std::string, std::string> cases[] = {
      {"foo_2.13.8", "foo_2.13.12"},
      {"bar_2.13.10-RC1", "bar_2.13.12"},
      {"m_2.13.0-M5", "m_2.13.12"},
      {"a_2.13.1_2.13.5", "a_2.13.1_2.13.12"},
      {"baz_2.13", "baz_2.13"},
      {"qux_2.13.12", "qux_2.13.12"},
      {"cats_2.13.0-alpha", "cats_2.13.0-alpha"},
      {"empty_2.13.", "empty_2.13."},
      {"other_2.12.8", "other_2.12.8"},
  };
  const DependencyMapping mapping = overrideFullSuffix("2.13.12");
  for (const auto& [name, expected] : cases) {
    const auto original = dependency("org", name);
    const auto mapped = mapping(original);
    EXPECT_EQ(mapped->module()->name().value(), expected) << name;
    if (expected == name) {
      EXPECT_EQ(mapped.get(), original.get()) << name;
    }
    // The mapping touches the name alone, so the constraint survives in every case.
    EXPECT_EQ(mapped->versionConstraint(), original->versionConstraint());
  }
}

TEST(OverrideFullSuffix, LeavesAModuleWithAttributes) {
  // Without the attribute this name would be rewritten, as foo_2.13.8 is in the table above, so
  // the attribute alone makes the difference.
  const auto original = dependency("org", "foo_2.13.8", {{"ruvovVersion", "2.13"}});
  EXPECT_EQ(overrideFullSuffix("2.13.12")(original).get(), original.get());
  EXPECT_EQ(fullCrossVersionBase(*original->module(), "2.13.12", "2.13"), std::nullopt);
  // The result is the name with the underscore and the full version cut off, and nullopt when the
  // module does not qualify.
  EXPECT_EQ(fullCrossVersionBase(*dependency("org", "foo_2.13.8")->module(), "2.13.12", "2.13"), "foo");
}

}  // namespace
}  // namespace dirizada::core
