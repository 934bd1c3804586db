/*
 * Checks how managed dependency entries, a key paired with values, are merged, mapped and printed.
 * The value tests come first because the map tests rest on them: add and addAll resolve a repeated
 * key through orElse, or keep the first entry alone, depending on their last argument. A recurring
 * theme is the global flag, which survives some operations and is lost in others. Small builders
 * supply defaults so that a test spells out just the fields it is about.
 */
#include "dirizada/core/dependency_management.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dirizada::core {
namespace {

using Key = DependencyManagement::Key;
using Values = DependencyManagement::Values;
using version::VersionConstraint;

// The defaults give org:lib with type jar and an empty classifier, so two calls without arguments
// yield equal keys, which the merge tests use to provoke a collision.
Key key(std::string name = "lib", std::string classifier = "") {
  return Key(Organization("org"), ModuleName(std::move(name)), Type::jar, Classifier(std::move(classifier)));
}

// The order differs from the constructor's: exclusions come last here, after both flags, but third
// there. Two neighbouring bools are easy to swap; optional comes before global in both.
Values values(std::string config, std::string version, bool optional = false, bool global = false,
              MinimizedExclusions exclusions = MinimizedExclusions::zero()) {
  return Values(Configuration(std::move(config)), VersionConstraint::apply(std::move(version)), std::move(exclusions),
                optional, global);
}

MinimizedExclusions excluding(std::string organization, std::string name) {
  return MinimizedExclusions::apply({{Organization(std::move(organization)), ModuleName(std::move(name))}});
}

// Each field falls back on its own: configuration and version are taken from the second entry
// where the first has none, optional is true if either is, and exclusions are joined.
TEST(DependencyManagementValues, OrElseFillsWhatThisEntryLeavesEmpty) {
  struct Case {
    Values first;
    Values second;
    Values expected;
  };
  // In the first case the configuration stays "compile" although the second says "runtime", while
  // the missing version is filled with "1.2".
  const std::vector<Case> cases{
      {values("compile", ""), values("runtime", "1.2"), values("compile", "1.2")},
      {values("", ""), values("test", ""), values("test", "")},
      {values("", ""), values("", ""), values("", "")},
      {values("", "", false), values("", "", true), values("", "", true)},
      {values("", "", true), values("", "", false), values("", "", true)},
      // A changed entry drops `global`.
      {values("", "1.0", false, true), values("compile", ""), values("compile", "1.0", false, false)},
      {values("a", "1", false, false, excluding("x", "y")), values("", "", false, false, excluding("p", "q")),
       values("a", "1", false, false, excluding("x", "y").join(excluding("p", "q")))},
  };
  for (const Case& c : cases) EXPECT_EQ(c.first.orElse(c.second), c.expected) << c.first.toString();

  // Nothing added: the very entry, `global` included.
  const Values global = values("compile", "1.0", false, true, excluding("x", "y"));
  // The second entry has a configuration and a version, but the first already has both, and there
  // are no exclusions to join. Nothing is filled in, so global stays true, unlike in the changed
  // case above.
  const Values same = global.orElse(values("runtime", "2.0", false, false));
  EXPECT_EQ(same, global);
  EXPECT_TRUE(same.global());
  EXPECT_TRUE(same.minimizedExclusions().sameInstance(global.minimizedExclusions()));
}

// An entry with nothing but the global flag still counts as empty, whereas optional, a
// configuration, a version or an exclusion is enough on its own to make it non-empty.
TEST(DependencyManagementValues, EmptinessIgnoresGlobal) {
  EXPECT_TRUE(values("", "", false, true).isEmpty());
  EXPECT_FALSE(values("", "", true).isEmpty());
  EXPECT_FALSE(values("c", "").isEmpty());
  EXPECT_FALSE(values("", "1").isEmpty());
  EXPECT_FALSE(values("", "", false, false, excluding("a", "b")).isEmpty());
}

TEST(DependencyManagementValues, MappingKeepsOrDropsGlobalAsTheFieldsSay) {
  const auto identity = [](const std::string& text) { return text; };
  // Replaces one placeholder and returns other texts as they are, so the configuration is the
  // field that changes.
  const auto bump = [](const std::string& text) { return text == "${c}" ? std::string("compile") : text; };
  const Values global = values("${c}", "${v}", false, true);
  // A mapping that changes nothing leaves global set, which the equality shows because it compares
  // that flag too.
  EXPECT_EQ(global.mapButVersion(identity), global);
  const Values mapped = global.mapButVersion(bump);
  EXPECT_EQ(mapped.config(), Configuration::compile);
  EXPECT_FALSE(mapped.global());
  // Changing the version keeps global, while changing the configuration through mapButVersion
  // drops it.
  const Values versioned = global.mapVersion([](const std::string& text) { return text == "${v}" ? "1.0" : text; });
  EXPECT_EQ(versioned.versionConstraint().asString(), "1.0");
  EXPECT_TRUE(versioned.versionConstraint().isLazy());
  EXPECT_TRUE(versioned.global());
  // An unchanged version must hand back the same constraint instance, not merely an equal one.
  EXPECT_TRUE(global.mapVersion(identity).versionConstraint().sameInstance(global.versionConstraint()));
}

TEST(DependencyManagementValues, TextHasAFifthPartOnlyWhenGlobal) {
  // The constraint's own text is asked for here, so this test does not depend on how a constraint
  // prints.
  const std::string constraint = VersionConstraint::apply("1.0").toString();
  EXPECT_EQ(values("compile", "1.0").toString(),
            "Values(Configuration(compile), " + constraint + ", MinimizedExclusions(ExcludeNone), false)");
  // The fourth part is optional and the fifth is global; without global the fifth part is left out
  // rather than printed as false.
  EXPECT_EQ(values("", "1.0", true, true).toString(),
            "Values(Configuration(), " + constraint + ", MinimizedExclusions(ExcludeNone), true, true)");
  EXPECT_EQ(values("c", "1").hashCode(), values("c", "1").hashCode());
  // Global takes part in equality even though isEmpty ignores it.
  EXPECT_NE(values("c", "1"), values("c", "1", false, true));
}

TEST(DependencyManagementKey, MapAndText) {
  const Key k = key();
  EXPECT_EQ(k.toString(), "Key(Organization(org), ModuleName(lib), Type(jar), Classifier())");
  EXPECT_EQ(k.map([](const std::string& text) { return text; }), k);
  // The classifier is the one empty text in this key, so it alone turns into "tests" and the other
  // parts pass through.
  const Key changed = k.map([](const std::string& text) { return text.empty() ? std::string("tests") : text; });
  EXPECT_EQ(changed, key("lib", "tests"));
  EXPECT_EQ(changed.organization(), Organization("org"));
  EXPECT_EQ(changed.type(), Type::jar);
  EXPECT_EQ(k.hashCode(), key().hashCode());
}

// The last argument chooses what a repeated key does: true fills gaps in the first entry from the
// later one, false ignores the later one. With x as "compile" without a version and y as "runtime"
// with "1.0", true gives "compile" with "1.0" and false leaves the version empty.
TEST(DependencyManagement, AddAndAddAllAreFirstWins) {
  const Values x = values("compile", "");
  const Values y = values("runtime", "1.0");
  const DependencyManagement::Map start{{key("start"), values("", "9")}};
  EXPECT_EQ(DependencyManagement::add(start, {}, true), start);
  EXPECT_EQ(DependencyManagement::add({}, {{key(), x}, {key(), y}}, false), (DependencyManagement::Map{{key(), x}}));
  EXPECT_EQ(DependencyManagement::add({}, {{key(), x}, {key(), y}}, true),
            (DependencyManagement::Map{{key(), x.orElse(y)}}));

  EXPECT_EQ(DependencyManagement::addAll(start, {}, true), start);
  EXPECT_EQ(DependencyManagement::addAll(start, {{}, {}}, true), start);
  EXPECT_EQ(DependencyManagement::addAll({}, {{{key(), x}}, {{key(), y}}}, true),
            (DependencyManagement::Map{{key(), x.orElse(y)}}));
  EXPECT_EQ(DependencyManagement::addAll({}, {{{key(), x}}, {{key(), y}}}, false),
            (DependencyManagement::Map{{key(), x}}));
  // Different keys never fill each other: the entry for a keeps its empty version although b has
  // one.
  EXPECT_EQ(DependencyManagement::addAll({}, {{{key("a"), x}}, {{key("b"), y}}}, true),
            (DependencyManagement::Map{{key("a"), x}, {key("b"), y}}));
}

}  // namespace
}  // namespace dirizada::core
