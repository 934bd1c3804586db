/*
 * Checks name lookup over property pairs and over the names derived from a project against fixed
 * tables and a plain backward scan. Dictionaries are read through valueOf, while the last two
 * tests ask ProjectCoordinates directly. Pairs are looked up by name but changed by their position
 * in the whole list, so the tests keep a second list in step or read all pairs back at the end.
 */
#include "dirizada/core/property_dictionary.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "dirizada/core/module.h"

namespace dirizada::core {
namespace {

// Copies the found value, so that a missing name (nullopt) compares differently from a name whose
// value is empty. A missing name comes back from find as null and must be checked before the
// dereference.
std::optional<std::string> valueOf(const PropertyDictionary& dictionary, std::string_view name) {
  const std::string* value = dictionary.find(name);
  return value != nullptr ? std::optional<std::string>(*value) : std::nullopt;
}

TEST(PropertyDictionary, TheLastPairOfANameWinsWhereverItStands) {
  // The pairs of "b" stand at positions 0, 2 and 5 with values 1, 2 and 3, mixed with other names,
  // and must give 3. The empty name is an ordinary key, and "bb" must not match "b".
  const PropertyDictionary dictionary(
      PropertyList{{"b", "1"}, {"a", "1"}, {"b", "2"}, {"c", "1"}, {"a", "2"}, {"b", "3"}, {"", "empty"}});
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"a", "2"}, {"b", "3"}, {"c", "1"}, {"", "empty"}, {"d", std::nullopt}, {"bb", std::nullopt},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(valueOf(dictionary, name), expected) << name;
  EXPECT_EQ(valueOf(PropertyDictionary{}, "a"), std::nullopt);
}

// A list as long as an inherited one, whose names share slots and repeat
// far apart, answers each name as a scan from the end of the list does,
// in both modes and after values change; so does a list short enough to be
// scanned itself.
TEST(PropertyDictionary, AnyListAnswersAsAScanFromItsEnd) {
  for (const int names : {3, 600}) {
    SCOPED_TRACE(names);
    PropertyList pairs;
    // Steps of 1, 2 and 3 give 3 + 2 + 1 = 6 pairs for 3 names and 600 + 300 + 200 = 1100 pairs
    // for 600, so a name occurs one to three times.
    for (int round = 0; round < 3; ++round) {
      for (int name = 0; name < names; name += round + 1) {
        // The reference falls in different rounds for different names, which makes the two modes
        // disagree. In the long list p6 gets v0, v1 and then ${r2}: the full scan gives ${r2}, the
        // reference-free one goes back to v1.
        const bool reference = (name + round) % 4 == 0;
        pairs.emplace_back("p" + std::to_string(name),
                           reference ? "${r" + std::to_string(round) + "}" : "v" + std::to_string(round));
      }
    }
    const auto scan = [](const PropertyList& list, std::string_view name, bool referenceFreeOnly) {
      for (auto pair = list.rbegin(); pair != list.rend(); ++pair) {
        if (pair->first == name && (!referenceFreeOnly || !hasProps(pair->second))) return std::optional(pair->second);
      }
      return std::optional<std::string>();
    };
    PropertyDictionary every(pairs);
    PropertyDictionary referenceFree(pairs, PropertyDictionary::Answering::kPairsWithoutReference);
    PropertyList changed = pairs;
    // The copied list and the dictionary change at the same positions to stay comparable. A change
    // can make a pair eligible: in the long list the last pair of p30, at 600 + 300 + 10 = 910,
    // turns from ${r2} into changed910, so its reference-free answer moves from v1 to that.
    for (std::size_t at = 0; at < changed.size(); at += 7) {
      changed[at].second = "changed" + std::to_string(at);
      referenceFree.setValue(at, changed[at].second);
    }
    for (int name = 0; name < names + 50; ++name) {
      const std::string text = "p" + std::to_string(name);
      EXPECT_EQ(valueOf(every, text), scan(pairs, text, false)) << text;
      EXPECT_EQ(valueOf(referenceFree, text), scan(changed, text, true)) << text;
    }
  }
}

// Layers are read where they stand and never written: the values given
// later, and the pairs taken back, are the dictionary's own.
TEST(PropertyDictionary, LayersAreReadInPlaceAndChangedValuesAreItsOwn) {
  const PropertyList first = {{"a", "1"}, {"b", "1"}};
  const PropertyList second = {{"b", "2"}};
  // The array holds pointers, so both lists must outlive the dictionary and the one it is moved
  // into. Later layers win: b is 2, from the second list.
  const PropertyList* const layers[] = {&first, &second};
  PropertyDictionary dictionary(layers, PropertyList{{"c", "3"}}, std::nullopt,
                                PropertyDictionary::Answering::kEveryPair);
  PropertyDictionary moved = std::move(dictionary);
  EXPECT_EQ(valueOf(moved, "b"), "2");
  EXPECT_EQ(valueOf(moved, "c"), "3");
  // Positions run through the layers and then the dictionary's own pairs: 0 and 1 lie in the first
  // list, 2 in the second, and 3 is c.
  moved.setValue(0, "changed");
  EXPECT_EQ(valueOf(moved, "a"), "changed");
  EXPECT_EQ(first[0].second, "1");
  // Taking the pairs needs an rvalue and gives the dictionary up. The result is flattened but
  // keeps duplicates, so both b pairs remain.
  EXPECT_EQ(std::move(moved).takePairs(), (PropertyList{{"a", "changed"}, {"b", "1"}, {"b", "2"}, {"c", "3"}}));
}

// The two versions differ so that a test can tell which one is answered: 1.1, the actual version,
// not 1.0. Packaging stays unset, for which the expected answer is jar.
Project project(std::optional<Project::Parent> parent) {
  Project::Fields fields;
  fields.module = Module::apply(Organization("org"), ModuleName("lib"));
  fields.version0 = version::Version("1.0");
  fields.actualVersionOpt0 = version::Version("1.1");
  fields.parent0 = std::move(parent);
  return Project(std::move(fields));
}

// The coordinates answer their names before the pairs, as their pairs would
// come last; the parent names only when there is a parent.
TEST(PropertyDictionary, CoordinatesAnswerTheirNamesBeforeThePairs) {
  const PropertyList declared = {{"version", "declared"}, {"parent.version", "declared"}, {"other", "declared"}};
  const Project orphan = project(std::nullopt);
  const Project child =
      project(Project::Parent{Module::apply(Organization("porg"), ModuleName("parent")), version::Version("3")});
  const PropertyDictionary withoutParent(declared, ProjectCoordinates(orphan));
  const PropertyDictionary withParent(declared, ProjectCoordinates(child));
  struct Case {
    std::string name;
    std::optional<std::string> withoutParent;
    std::optional<std::string> withParent;
  };
  // The declared parent.version comes through for the orphan, which has no parent names, but is
  // hidden by 3 for the child. An unanswered name such as project.name stays missing despite its
  // known prefix.
  const Case cases[] = {
      {"version", "1.1", "1.1"},
      {"pom.groupId", "org", "org"},
      {"project.artifactId", "lib", "lib"},
      {"project.packaging", "jar", "jar"},
      {"parent.version", "declared", "3"},
      {"project.parent.groupId", std::nullopt, "porg"},
      {"parent.artifactId", std::nullopt, "parent"},
      {"other", "declared", "declared"},
      {"project.name", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(valueOf(withoutParent, c.name), c.withoutParent) << c.name;
    EXPECT_EQ(valueOf(withParent, c.name), c.withParent) << c.name;
  }
}

// Every derived pair is answered by its name, whatever it begins with.
TEST(ProjectCoordinates, AnswerEachOfTheirPairs) {
  const Project child =
      project(Project::Parent{Module::apply(Organization("porg"), ModuleName("parent")), version::Version("3")});
  const ProjectCoordinates coordinates(child);
  const PropertyList pairs = coordinates.toList();
  EXPECT_EQ(pairs.size(), 16u);
  // Going from the list to the lookup also catches two pairs of one name with different values,
  // since find can give just one of them.
  for (const auto& [name, value] : pairs) {
    const std::string* found = coordinates.find(name);
    ASSERT_NE(found, nullptr) << name;
    EXPECT_EQ(*found, value) << name;
  }
  EXPECT_EQ(coordinates.find(""), nullptr);
  EXPECT_EQ(coordinates.find("dep.version"), nullptr);
}

// A module knows whether its texts hold a "$" and refuses "/" and "\":
// asked for those, a module is answered for without its texts, and asked
// for any other character, its texts are read.
TEST(ProjectCoordinates, HoldAReferenceOrACharacterInAnyOfTheirValues) {
  const auto withModule = [](const char* organization, const char* name, Module::AttributeMap attributes = {}) {
    return Module::apply(Organization(organization), ModuleName(name), std::move(attributes));
  };
  // The rows after the first put a special text into one part of the project at a time. A lone $
  // is not enough for hasProps but is found by the character search, and a $ in an attribute
  // counts for neither. Slash and backslash stand in the version and packaging, which can hold
  // what a module refuses.
  struct Case {
    const char* what;
    std::shared_ptr<const Module> module;
    const char* version;
    std::optional<Type> packaging;
    std::optional<Project::Parent> parent;
    bool hasProps;
    bool holdsNotPlain;  // "$", "/" or "\"
    bool holdsDot;
  };
  const Project::Parent plainParent{withModule("porg", "parent"), version::Version("3")};
  const Case cases[] = {
      {"none", withModule("org", "lib"), "1", std::nullopt, plainParent, false, false, false},
      {"a lone dollar", withModule("org$", "lib"), "1", std::nullopt, plainParent, false, true, false},
      {"organization", withModule("${g}", "lib"), "1", std::nullopt, std::nullopt, true, true, false},
      {"name", withModule("org", "${n}"), "1", std::nullopt, std::nullopt, true, true, false},
      {"version", withModule("org", "lib"), "${v}", std::nullopt, std::nullopt, true, true, false},
      {"packaging", withModule("org", "lib"), "1", Type("${p}"), std::nullopt, true, true, false},
      {"parent organization", withModule("org", "lib"), "1", std::nullopt,
       Project::Parent{withModule("${g}", "parent"), version::Version("3")}, true, true, false},
      {"parent version", withModule("org", "lib"), "1", std::nullopt,
       Project::Parent{withModule("porg", "parent"), version::Version("${v}")}, true, true, false},
      {"a dot in the organization", withModule("org.x", "lib"), "1", std::nullopt, plainParent, false, false, true},
      {"a dot in the parent's name", withModule("org", "lib"), "1", std::nullopt,
       Project::Parent{withModule("porg", "the.parent"), version::Version("3")}, false, false, true},
      {"a dollar in an attribute alone", withModule("org", "lib", {{"a", "$"}}), "1", std::nullopt, std::nullopt, false,
       false, false},
      {"a slash in the version", withModule("org", "lib"), "1/2", std::nullopt, std::nullopt, false, true, false},
      {"a backslash in the packaging", withModule("org", "lib"), "1", Type("p\\k"), std::nullopt, false, true, false},
      {"a dot in the parent's version", withModule("org", "lib"), "1", std::nullopt,
       Project::Parent{withModule("porg", "parent"), version::Version("3.1")}, false, false, true},
  };
  for (const Case& c : cases) {
    Project::Fields fields;
    fields.module = c.module;
    fields.version0 = version::Version(c.version);
    fields.packagingOpt = c.packaging;
    fields.parent0 = c.parent;
    const Project project(std::move(fields));
    EXPECT_EQ(ProjectCoordinates(project).hasProps(), c.hasProps) << c.what;
    EXPECT_EQ(ProjectCoordinates(project).holdsAnyOf("$/\\"), c.holdsNotPlain) << c.what;
    EXPECT_EQ(ProjectCoordinates(project).holdsAnyOf("."), c.holdsDot) << c.what;
  }
}

}  // namespace
}  // namespace dirizada::core
