/*
 * Checks how `${name}` references are expanded, from a single text up to property lists, a
 * project's property dictionary, dependency entries, managed dependencies and overrides. The lower
 * functions are pinned first, since the later tests rest on them: list expansion runs in passes,
 * bounded in growth and number, and a project's derived pairs follow its declared ones so that
 * they win. The dictionary tests compare two routes to one answer instead of spelling out values.
 * The entry and management tests share one constant dictionary and check both what is expanded and
 * what comes back as the same object. Small factories at the top and between the tests build the
 * inputs, with fixed defaults for what a test leaves open.
 */
#include "dirizada/core/resolution_properties.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dirizada/core/dependency.h"
#include "dirizada/core/module.h"
#include "dirizada/core/publication.h"
#include "platform/failure.h"

namespace dirizada::core {
namespace {

using Key = DependencyManagement::Key;
using Values = DependencyManagement::Values;
using version::VersionConstraint;

std::shared_ptr<const Module> module(std::string organization, std::string name) {
  return Module::apply(Organization(std::move(organization)), ModuleName(std::move(name)));
}

// Builds org:lib at version 1.0, so a test names only what it varies. The derived properties
// asserted further down, such as pom.artifactId being "lib", come from these fixed coordinates;
// changing them here breaks those expectations. Packaging is left unset by default, not set to
// jar, so that the fallback to "jar" gets tested.
Project project(PropertyList properties, std::optional<Type> packaging = std::nullopt,
                std::optional<Project::Parent> parent = std::nullopt) {
  Project::Fields fields;
  fields.module = module("org", "lib");
  fields.version0 = version::Version("1.0");
  fields.properties = std::move(properties);
  fields.packagingOpt = std::move(packaging);
  fields.parent0 = std::move(parent);
  return Project(std::move(fields));
}

// One row of the table below: the input text, whether inserted values are trimmed, and the exact
// result.
struct SubstituteCase {
  std::string text;
  bool trim;
  std::string expected;
};

TEST(SubstituteProps, ReplacesKnownReferencesAndKeepsEverythingElse) {
  // The padded value of v tells trimming from plain insertion. The pair with the empty name shows
  // that `${}` is an ordinary lookup of "", and x holds a reference as its value so that a second
  // scan of inserted text would be noticed.
  const PropertyDictionary properties = {{"a", "1"}, {"v", " 1.0 "}, {"", "empty-name"}, {"x", "${a}"}};
  // A name runs from `${` to the first closing brace after it. In `${a${b}}` the name looked up is
  // therefore `a${b`, which is unknown, so the whole text stays, the last brace included. In
  // `$${a}` the first dollar starts no reference and is kept, giving `$1`. An unknown name keeps
  // its full `${b}` spelling next to a replaced neighbour.
  const SubstituteCase cases[] = {
      {"abc", false, "abc"},
      {"a$b", false, "a$b"},
      {"x${", false, "x${"},
      {"${", false, "${"},
      {"$", false, "$"},
      {"${}", false, "empty-name"},
      {"${a}${b}", false, "1${b}"},
      {"${a${b}}", false, "${a${b}}"},
      {"$${a}", false, "$1"},
      {"${a", false, "${a"},
      {"pre-${a}-post", false, "pre-1-post"},
      {"${v}", true, "1.0"},
      {"${v}", false, " 1.0 "},
      // Inserted values are not scanned again.
      {"${x}", false, "${a}"},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(substituteProps(c.text, properties, c.trim), c.expected) << c.text;
  }
  // Without a pair for the empty name, `${}` is an unknown reference like any other and stays.
  EXPECT_EQ(substituteProps("${}", {}, false), "${}");
}

TEST(HasProps, NeedsDollarBraceAndALaterClosingBrace) {
  // Only the shape counts, not whether the name is known, so `${}` is true. The order matters:
  // `}${` holds all the characters but closes before it opens, and a blank between dollar and
  // brace breaks the opening.
  const std::pair<std::string, bool> cases[] = {
      {"", false},     {"abc", false}, {"$", false},    {"${", false},  {"$}", false},  {"${}", true},
      {"a${b}", true}, {"$a}", false}, {"$${a}", true}, {"}${", false}, {"${a", false}, {"x$ {a}", false},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(hasProps(text), expected) << text;
}

TEST(Substitute, ExpandsChainsPassAfterPassAndLeavesCyclesAndUnknowns) {
  // The chain is written in the order that needs the most passes. The first pass can only turn y
  // into 1, because x refers to y, which still holds a reference then; the second pass turns x
  // into 1.
  EXPECT_EQ(substitute({{"x", "${y}"}, {"y", "${z}"}, {"z", "1"}}), (PropertyList{{"x", "1"}, {"y", "1"}, {"z", "1"}}));
  // Neither side of the cycle ever becomes plain, so no pass has a value to insert. The call has
  // to return the list as it was once nothing changes, and not run on into the pass limit, which
  // would throw.
  EXPECT_EQ(substitute({{"a", "${b}"}, {"b", "${a}"}}), (PropertyList{{"a", "${b}"}, {"b", "${a}"}}));
  // An unknown name does not hold back the rest of its value: b is inserted beside it, and the
  // result still contains a reference when the work ends.
  EXPECT_EQ(substitute({{"a", "${missing}-${b}"}, {"b", "2"}}), (PropertyList{{"a", "${missing}-2"}, {"b", "2"}}));
  // A value that changes and still holds a reference is taken up again by
  // the next pass.
  EXPECT_EQ(substitute({{"a", "${b}-${c}"}, {"b", "1"}, {"c", "${d}"}, {"d", "2"}}),
            (PropertyList{{"a", "1-2"}, {"b", "1"}, {"c", "2"}, {"d", "2"}}));
  // The last pair of a name is the one used, and both pairs stay.
  EXPECT_EQ(substitute({{"n", "1"}, {"n", "2"}, {"m", "${n}"}}), (PropertyList{{"n", "1"}, {"n", "2"}, {"m", "2"}}));
  // A pass answers from pairs without a reference: while the last pair of a
  // name still holds one, an earlier plain pair of it answers.
  EXPECT_EQ(substitute({{"n", "1"}, {"n", "${x}"}, {"m", "${n}"}}),
            (PropertyList{{"n", "1"}, {"n", "${x}"}, {"m", "1"}}));
  EXPECT_EQ(substitute({}), PropertyList{});
}

TEST(Substitute, StopsAnExpansionThatGrowsWithoutBound) {
  // Each level doubles the previous one: twenty-five levels would be 32 MiB.
  PropertyList doubling = {{"p0", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"}};
  // p1 holds p0 twice, p2 four times and p10 1024 times, so a short list with short values is
  // enough to pass the growth bound long before the last level is reached.
  for (int level = 1; level <= 25; ++level) {
    const std::string previous = "${p" + std::to_string(level - 1) + "}";
    doubling.emplace_back("p" + std::to_string(level), previous + previous);
  }
  // The failure is caught by hand instead of with EXPECT_THROW because its type name and message
  // are asserted too. The message spells out the bound as a number, so changing the constant means
  // changing this text.
  try {
    substitute(doubling);
    FAIL() << "expected the expansion to be stopped";
  } catch (const platform::Failure& failure) {
    EXPECT_EQ(failure.typeName(), "java.lang.IllegalArgumentException");
    EXPECT_EQ(failure.message(), "Property expansion stopped: the properties grow by more than 1048576 characters");
  }
}

// The growth is checked at every pair of a pass, those without a reference
// included: here it passes the bound only once the last, plain pair is
// counted, and no later pass has anything left to expand.
TEST(Substitute, AGrowthPastTheBoundIsStoppedAtAPlainPair) {
  // Two copies of this string are 200 characters more than the bound, while one copy is only about
  // half of it.
  const std::string half(kMaxPropertiesGrowth / 2 + 100, 'x');
  // Expanding a replaces 8 characters with the bound plus 200, so the list grows by the bound plus
  // 192. The plain pair is as long as the bound itself, which makes the total of the input large
  // and lets the running total overtake it only at the end.
  const PropertyList properties = {{"a", "${x}${x}"}, {"x", half}, {"plain", std::string(kMaxPropertiesGrowth, 'p')}};
  EXPECT_THROW(substitute(properties), platform::Failure);
}

// The bound is on what expansion adds: a large list that does not grow
// passes, whatever its size.
TEST(Substitute, ALargeListThatDoesNotGrowPasses) {
  const std::string large(kMaxPropertiesGrowth + 100'000, 'v');
  // The three rows are a list with nothing to expand, one whose only reference is unknown, so that
  // a pass runs without changing it, and one where a small value really is replaced beside the
  // large one. In the last, `${short}` becomes "s", which makes the list shorter.
  const PropertyList cases[] = {
      {{"big", large}},
      {{"big", large + "${unknown}"}},
      {{"big", large}, {"small", "${short}"}, {"short", "s"}},
  };
  for (const PropertyList& properties : cases) {
    PropertyList expanded = substitute(properties);
    // The large pair comes first in each list, so comparing the front shows that it came through
    // whole. The other pairs are not checked here.
    EXPECT_EQ(expanded.front(), properties.front());
  }
}

TEST(Substitute, StopsAnExpansionThatNeedsTooManyPasses) {
  PropertyList chain = {{"p0", "end"}};
  // Each level refers to the one before, and a value is inserted only once it is plain, so p1 is
  // settled by the first pass, p2 by the second, and the last level needs as many passes as the
  // limit allows. Values stay tiny, which keeps the growth bound out of this test.
  for (std::size_t level = 1; level <= kMaxSubstitutionPasses; ++level) {
    chain.emplace_back("p" + std::to_string(level), "${p" + std::to_string(level - 1) + "}");
  }
  EXPECT_THROW(substitute(chain), platform::Failure);
  // Dropping two levels leaves a chain whose end needs two passes fewer than the limit, and that
  // one must succeed. The length in between is deliberately left without an assertion here:
  // nothing in this test says on which side of the limit it falls.
  chain.pop_back();
  chain.pop_back();
  EXPECT_EQ(substitute(chain).back().second, "end");
}

TEST(StaticProjectProperties, CoordinatesPackagingAndParent) {
  const PropertyList withoutParent = staticProjectProperties(project({}));
  // The order is asserted as well as the content, since later tests address these pairs by index.
  // The three coordinates appear under the prefixes "pom.", none and "project.", and packaging
  // appears once, as "jar" when the project sets none.
  EXPECT_EQ(withoutParent, (PropertyList{{"pom.groupId", "org"},
                                         {"pom.artifactId", "lib"},
                                         {"pom.version", "1.0"},
                                         {"groupId", "org"},
                                         {"artifactId", "lib"},
                                         {"version", "1.0"},
                                         {"project.groupId", "org"},
                                         {"project.artifactId", "lib"},
                                         {"project.version", "1.0"},
                                         {"project.packaging", "jar"}}));

  const PropertyList withParent = staticProjectProperties(
      project({}, Type("pom"), Project::Parent{module("porg", "parent"), version::Version("3")}));
  // Ten pairs as without a parent, then three parent coordinates under each of two prefixes. The
  // size is asserted fatally because the index and iterator arithmetic below would read past the
  // end of a shorter list.
  ASSERT_EQ(withParent.size(), 16u);
  EXPECT_EQ(withParent[9], (Project::Property{"project.packaging", "pom"}));
  EXPECT_EQ(PropertyList(withParent.begin() + 10, withParent.end()),
            (PropertyList{{"project.parent.groupId", "porg"},
                          {"project.parent.artifactId", "parent"},
                          {"project.parent.version", "3"},
                          {"parent.groupId", "porg"},
                          {"parent.artifactId", "parent"},
                          {"parent.version", "3"}}));
}

TEST(ProjectProperties, StaticPairsComeLastAndUseTheEffectiveVersion) {
  // The declared version, the version field (1.0) and the effective version (2.0) all differ, so
  // each result shows which of them was used.
  const Project declared =
      project({{"version", "1"}, {"dep.version", "${version}"}}).withActualVersionOpt0(version::Version("2.0"));
  const PropertyList properties = projectProperties(declared);
  ASSERT_EQ(properties.size(), 12u);
  EXPECT_EQ(properties[0], (Project::Property{"version", "1"}));
  // `${version}` finds the last pair of that name, the derived one, and so gives 2.0 although the
  // project declares 1.
  EXPECT_EQ(properties[1], (Project::Property{"dep.version", "2.0"}));
  // Index 7 is the two declared pairs followed by the sixth derived one, the unprefixed version.
  // The declared pair of the same name is still present at index 0.
  EXPECT_EQ(properties[7], (Project::Property{"version", "2.0"}));
  // Other declared properties in place of the project's own.
  const PropertyList replaced = projectProperties(declared, {{"dep.version", "${version}"}});
  // One replacing pair plus the ten derived ones: the project's own two declared pairs must be
  // gone, not merged in.
  ASSERT_EQ(replaced.size(), 11u);
  EXPECT_EQ(replaced[0], (Project::Property{"dep.version", "2.0"}));
  EXPECT_EQ(PropertyList(replaced.begin() + 1, replaced.end()), PropertyList(properties.begin() + 2, properties.end()));
}

// The dictionary answers every name as the last pair of the expanded list
// does, whether or not anything needed expanding.
TEST(ProjectDictionary, AgreesWithTheExpandedList) {
  const Project::Parent parent{module("porg", "parent"), version::Version("3")};
  struct Case {
    std::string name;
    Project project;
    PropertyList declared;
  };
  // The rows cover where a shortcut could go wrong. With version declared as `${x}` and v as
  // `${version}`, v must be 1.0, from the derived pair. With x declared first as "plain" and then
  // as `${unknown}`, y declared as `${x}` becomes "plain" while x itself answers `${unknown}`.
  // Parent names declared on a project without a parent have no derived pair after them, so the
  // declared values stand.
  const Case cases[] = {
      {"plain", project({}), {{"a", "1"}, {"a", "2"}, {"b", "x"}}},
      {"declared derived names",
       project({}, Type("pom"), parent),
       {{"version", "9"}, {"project.packaging", "war"}, {"parent.version", "8"}, {"groupId", "g"}}},
      {"parent names without a parent", project({}), {{"parent.version", "8"}, {"project.parent.groupId", "g"}}},
      {"a reference to a derived name",
       project({}, std::nullopt, parent),
       {{"dep.version", "${version}"}, {"parent.dep", "${parent.version}-${pom.artifactId}"}}},
      {"a reference in the version", project({}).withVersion0(version::Version("${revision}")), {{"revision", "2.0"}}},
      {"a reference in the version, and its name declared",
       project({}).withVersion0(version::Version("${revision}")),
       {{"version", "9"}, {"revision", "2.0"}}},
      {"a reference in the packaging", project({}, Type("${kind}")), {{"kind", "bundle"}}},
      {"a derived name declared with a reference, and used",
       project({}, std::nullopt, parent),
       {{"version", "${x}"}, {"x", "2"}, {"v", "${version}"}, {"p", "${parent.version}"}, {"parent.version", "${x}"}}},
      {"a reference left unresolved", project({}), {{"x", "plain"}, {"x", "${unknown}"}, {"y", "${x}"}}},
      {"a reference in the parent's version",
       project({}, std::nullopt, Project::Parent{module("porg", "parent"), version::Version("${up}")}),
       {{"up", "4"}}},
  };
  for (const Case& c : cases) {
    std::map<std::string, std::string> expected;
    // Overwriting on a repeated name reduces the list to its last pairs, which is the meaning the
    // dictionary has to reproduce.
    for (const auto& [name, value] : projectProperties(c.project, c.declared)) expected.insert_or_assign(name, value);
    const PropertyDictionary dictionary = projectDictionary(c.project, c.declared);
    // Names that may be absent are asked for as well, so that a dictionary answering too much is
    // caught, for instance one giving parent coordinates to a project without a parent.
    std::vector<std::string> names = {"missing", "parent.groupId", "parent.artifactId", "project.parent.version"};
    for (const auto& [name, value] : projectProperties(c.project, c.declared)) names.push_back(name);
    for (const std::string& name : names) {
      const auto found = expected.find(name);
      const std::string* value = dictionary.find(name);
      // Presence is compared first and fatally, so that neither the pointer nor the iterator is
      // read when the two sides disagree.
      ASSERT_EQ(value != nullptr, found != expected.end()) << c.name << ": " << name;
      if (value != nullptr) {
        EXPECT_EQ(*value, found->second) << c.name << ": " << name;
      }
    }
  }
}

// Layers answer as their pairs joined in order do: a layer a later one
// begins with may be read once, one that only shares names may not.
TEST(ProjectDictionary, LayersAnswerAsTheirJoinedPairs) {
  struct Case {
    std::string name;
    std::vector<PropertyList> layers;
  };
  // Takes the list by value, so the layer passed in keeps its pairs and can be used again as a
  // prefix of several others.
  const auto followedBy = [](PropertyList list, Project::Property last) {
    list.push_back(std::move(last));
    return list;
  };
  const PropertyList grandparent = {{"a", "1"}, {"b", "${a}"}};
  const PropertyList parent = followedBy(grandparent, {"c", "${b}-p"});
  // In the first row the joined pairs end with a as 3. Every b is `${a}` and every c is `${b}-p`,
  // so the answers are 3 and `3-p`, not the 1 and `1-p` that the earlier layers give alone.
  const Case cases[] = {
      {"each layer begins with the one before", {grandparent, parent, followedBy(parent, {"a", "3"})}},
      {"the same names with another value", {{{"n", "1"}}, {{"n", "${x}"}, {"m", "${n}"}}}},
      {"a plain pair of a left-out layer answering", {{{"n", "1"}}, {{"n", "1"}}, {{"n", "${x}"}, {"m", "${n}"}}}},
      {"a longer layer before a shorter one", {parent, grandparent, {{"d", "${c}"}}}},
      {"nearest first, the last beginning with each", {parent, grandparent, followedBy(parent, {"b", "2"})}},
      {"empty layers", {{}, grandparent, {}, {}}},
  };
  for (const Case& c : cases) {
    PropertyList joined;
    // The pointers refer to the lists inside the case, which outlive the call. The joined copy is
    // built in the same loop, so both sides see the same order.
    std::vector<const PropertyList*> layers;
    for (const PropertyList& layer : c.layers) {
      joined.insert(joined.end(), layer.begin(), layer.end());
      layers.push_back(&layer);
    }
    const Project owner = project({});
    const PropertyDictionary expected = projectDictionary(owner, joined);
    const PropertyDictionary dictionary = projectDictionary(owner, layers);
    for (const std::string name : {"a", "b", "c", "d", "m", "n", "x", "version", "missing"}) {
      const std::string* want = expected.find(name);
      const std::string* got = dictionary.find(name);
      ASSERT_EQ(got != nullptr, want != nullptr) << c.name << ": " << name;
      if (got != nullptr) {
        EXPECT_EQ(*got, *want) << c.name << ": " << name;
      }
    }
  }
}

// Each copy of a layer read once still counts towards the growth bound:
// here one copy grows by a quarter of it, four copies past it.
TEST(ProjectDictionary, LayersReadOnceCountEveryCopyTowardsTheGrowthBound) {
  // Expanding a replaces 4 characters with a quarter of the bound plus 100, so each copy adds a
  // quarter plus 96. Three copies stay below the bound; four pass it by 384.
  const PropertyList layer = {{"x", std::string(kMaxPropertiesGrowth / 4 + 100, 'x')}, {"a", "${x}"}};
  const std::vector<const PropertyList*> fewer = {&layer, &layer, &layer};
  EXPECT_NO_THROW(projectDictionary(project({}), fewer));
  const std::vector<const PropertyList*> more = {&layer, &layer, &layer, &layer};
  EXPECT_THROW(projectDictionary(project({}), more), platform::Failure);
  const PropertyList other = {{"o", "1"}};
  // Again four copies of the layer, now with another list between some of them, so that counting
  // only neighbouring repeats would not be enough.
  const std::vector<const PropertyList*> apart = {&layer, &other, &layer, &other, &layer, &layer};
  EXPECT_THROW(projectDictionary(project({}), apart), platform::Failure);
}

std::shared_ptr<const Dependency> dependency(std::string organization, std::string version,
                                             std::string configuration = "compile",
                                             std::shared_ptr<const Publication> publication = Publication::empty()) {
  Dependency::Fields fields{module(std::move(organization), "lib"), VersionConstraint::apply(std::move(version))};
  fields.variantSelector = VariantSelector::ConfigurationBased{Configuration(std::move(configuration))};
  fields.publication = std::move(publication);
  return Dependency::apply(std::move(fields));
}

// The blanks around v make trimming visible in the tests below; the other values are clean names
// for the organization, the scope and the type.
const PropertyDictionary kProperties = {{"g", "org"}, {"v", " 1.2 "}, {"scope", "test"}, {"t", "pom"}};

TEST(WithPropertiesEntry, LeavesAnEntryWithoutReferencesAsItIs) {
  const Project::Entry entry{Variant::Configuration{Configuration("compile")}, dependency("org", "1.0")};
  const Project::Entry result = withProperties(entry, kProperties);
  EXPECT_EQ(result.first, entry.first);
  // Compares addresses: an entry without references must hand back the same dependency, not an
  // equal copy.
  EXPECT_EQ(result.second.get(), entry.second.get());
}

TEST(WithPropertiesEntry, ExpandsModuleVersionSelectorPublicationAndExclusions) {
  Dependency::Fields fields =
      dependency("${g}", "${v}", "${scope}", Publication::apply("x", Type("${t}"), Extension("ext"), Classifier("c")))
          ->fields();
  fields.minimizedExclusions = MinimizedExclusions::apply({{Organization("${g}"), ModuleName("other")}});
  const Project::Entry entry{Variant::Configuration{Configuration("${scope}")}, Dependency::apply(fields)};

  const auto [variant, substituted] = withProperties(entry, kProperties);
  EXPECT_EQ(variant, Variant(Variant::Configuration{Configuration("test")}));
  EXPECT_EQ(substituted->module(), module("org", "lib"));
  EXPECT_EQ(substituted->versionConstraint().asString(), "1.2");
  EXPECT_EQ(substituted->variantSelector(),
            VariantSelector(VariantSelector::ConfigurationBased{Configuration("test")}));
  // An expanded publication keeps its type and classifier but loses its name "x" and its extension
  // "ext", which come back empty.
  EXPECT_EQ(substituted->publication(), Publication::apply("", Type("pom"), Extension::empty, Classifier("c")));
  EXPECT_EQ(substituted->minimizedExclusions(),
            MinimizedExclusions::apply({{Organization("org"), ModuleName("other")}}));
  EXPECT_FALSE(substituted->hasProperties());
}

TEST(WithPropertiesEntry, AReferenceOnlyInTheVariantLeavesTheVersion) {
  // The blanks in this version are literal. They survive because the dependency has no reference
  // of its own; trimming belongs to expansion and is not a general clean-up.
  const Project::Entry entry{Variant::Configuration{Configuration("${scope}")}, dependency("org", " 1.0 ")};
  const auto [variant, substituted] = withProperties(entry, kProperties);
  EXPECT_EQ(variant, Variant(Variant::Configuration{Configuration("test")}));
  EXPECT_EQ(substituted->versionConstraint().asString(), " 1.0 ");
}

TEST(WithPropertiesEntry, ANamedVariantAndAnAttributeSelectorStay) {
  Dependency::Fields fields = dependency("${g}", "1.0")->fields();
  fields.variantSelector = VariantSelector::AttributesBased::empty0();
  // The name of an attributes variant is not expanded, even though g is known. The module of the
  // same entry is, so the test does not pass merely because nothing was done.
  const Project::Entry entry{Variant::Attributes{"api${g}"}, Dependency::apply(fields)};
  const auto [variant, substituted] = withProperties(entry, kProperties);
  EXPECT_EQ(variant, entry.first);
  EXPECT_EQ(substituted->variantSelector(), VariantSelector(VariantSelector::AttributesBased::empty0()));
  EXPECT_EQ(substituted->module(), module("org", "lib"));
}

TEST(WithPropertiesEntry, AnExpandedSlashIsRefusedByTheModuleFactory) {
  // The value is harmless as text and fails only when the expanded organization goes through the
  // module factory.
  const Project::Entry entry{Variant::Configuration{Configuration("")}, dependency("${bad}", "1.0")};
  EXPECT_THROW(withProperties(entry, {{"bad", "a/b"}}), platform::Failure);
}

// Each text is expanded once, and each keeps its own constraint.
TEST(ExpandedVersions, EachTextGivesItsOwnTrimmedConstraint) {
  const PropertyDictionary properties = {{"a", " 1.2 "}, {"b", "[2,3)"}};
  ExpandedVersions versions(properties);
  const struct {
    std::string text;
    // The repeated texts are there to ask for an expansion already made. In `${a}.1` the blanks
    // are cut from the inserted value, not from the finished text: trimming only the ends would
    // leave `1.2 .1`.
    std::string expanded;
  } cases[] = {{"${a}", "1.2"}, {"${b}", "[2,3)"}, {"${a}", "1.2"}, {"${a}.1", "1.2.1"}, {"${b}", "[2,3)"}};
  for (const auto& c : cases) {
    EXPECT_EQ(versions.of(c.text), VersionConstraint::apply(c.expanded)) << c.text;
    EXPECT_EQ(versions.of(c.text).asString(), c.expanded) << c.text;
  }
}

TEST(WithProperties0, KeepsTheOrder) {
  const std::vector<Project::Entry> entries = {
      {Variant::Configuration{Configuration("")}, dependency("${g}", "1")},
      {Variant::Configuration{Configuration("")}, dependency("other", "2")},
  };
  const auto result = withProperties0(entries, kProperties);
  ASSERT_EQ(result.size(), 2u);
  EXPECT_EQ(result[0].second->module(), module("org", "lib"));
  EXPECT_EQ(result[1].second.get(), entries[1].second.get());
}

Key key(std::string organization, std::string name = "lib") {
  return Key(Organization(std::move(organization)), ModuleName(std::move(name)), Type::jar, Classifier(""));
}

Values values(std::string config, std::string version) {
  return Values(Configuration(std::move(config)), VersionConstraint::apply(std::move(version)),
                MinimizedExclusions::zero(), false);
}

TEST(WithPropertiesManagement, EntryExpandsKeyConfigurationAndTrimmedVersion) {
  const auto [newKey, newValues] = withProperties(std::pair(key("${g}"), values("${scope}", "${v}")), kProperties);
  EXPECT_EQ(newKey, key("org"));
  EXPECT_EQ(newValues.config(), Configuration("test"));
  EXPECT_EQ(newValues.versionConstraint().asString(), "1.2");
}

TEST(WithPropertiesManagement, MapMergesKeysThatBecomeEqualAndReportsChanges) {
  const DependencyManagement::Map unchanged = {{key("org"), values("", "1")}};
  // An empty result means that nothing changed, so a caller can go on with the map it already has.
  EXPECT_EQ(withProperties(unchanged, kProperties), std::nullopt);

  const DependencyManagement::Map merging = {{key("${g}"), values("", "2")}, {key("org"), values("compile", "1")}};
  const auto merged = withProperties(merging, kProperties);
  ASSERT_TRUE(merged.has_value());
  ASSERT_EQ(merged->size(), 1u);
  // "${g}" sorts before "org" in the map, so its version is kept and the
  // configuration filled in from the other entry.
  const Values& combined = merged->at(key("org"));
  EXPECT_EQ(combined.versionConstraint().asString(), "2");
  EXPECT_EQ(combined.config(), Configuration("compile"));
}

TEST(WithPropertiesManagement, OverridesWithoutReferencesComeBackAsThemselves) {
  const Overrides plain = Overrides::apply({{key("org"), values("", "1")}});
  EXPECT_TRUE(withProperties(plain, kProperties).sameInstance(plain));

  const Overrides withReference = Overrides::apply({{key("${g}"), values("", "${v}")}});
  const Overrides substituted = withProperties(withReference, kProperties);
  EXPECT_EQ(substituted.entries().size(), 1u);
  EXPECT_EQ(substituted.get(key("org"))->versionConstraint().asString(), "1.2");

  // Having a reference is not enough for a new object: this one cannot be resolved, so the outcome
  // is the same instance as for overrides without references.
  const Overrides unknown = Overrides::apply({{key("${unknown}"), values("", "1")}});
  EXPECT_TRUE(withProperties(unknown, kProperties).sameInstance(unknown));
}

}  // namespace
}  // namespace dirizada::core
