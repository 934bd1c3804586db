/*
 * Checks the table of POM path handlers, first its structure and then its effect on a read. The
 * structural tests compare the row list, the map keyed by path and the lookup tree with each
 * other. The others run readPom over a document and look at the parser's state, or at
 * state().project(), where errors from unusable dependencies come out. Several results differ from
 * those of the Pom element functions for the same XML, so neither reader can stand in for the
 * other.
 */
#include "dirizada/maven/pom_handler_table.h"

#include <gtest/gtest.h>

#include <set>

#include "dirizada/core/module.h"
#include "read_pom.h"

namespace dirizada::maven {
namespace {

using testing_support::coordinates;
using testing_support::readPom;

using Exclusions = std::set<core::MinimizedExclusions::Pair>;

// The dependency argument is placed after a fixed g:a, so a case needs to state only the children
// it is about.
std::string dependencies(const std::string& dependency) {
  return "<dependencies><dependency><groupId>g</groupId><artifactId>a</artifactId>" + dependency +
         "</dependency></dependencies>";
}

// Returns null after recording a failure, since the fatal ASSERT macros cannot be used in a
// function that returns a value. Callers must check the pointer before using it.
std::shared_ptr<const core::Dependency> onlyDependency(const std::string& xml) {
  // auto without a reference makes a copy, which is needed because the temporary parser is gone
  // after this statement.
  const auto list = readPom(xml).state().dependencies;
  if (list.size() != 1) {
    ADD_FAILURE() << list.size() << " dependencies in " << xml;
    return nullptr;
  }
  return list.front().second;
}

// Equal sizes of list and map show that no two rows share a path, as a shared one would leave the
// map smaller. A row added to or removed from the table means changing both counts.
TEST(PomHandlerTableTest, TableHasEveryRowOnceAtADistinctPath) {
  EXPECT_EQ(handlers().size(), 78u);
  EXPECT_EQ(handlerMap().size(), 78u);
  for (const auto& row : handlers()) EXPECT_EQ(handlerMap().at(CustomList::fromNames(row->path())), row);
  // Paths are written innermost name first, so this key stands for any child of
  // project/properties.
  EXPECT_EQ(handlerMap().count(CustomList::fromNames({"*", "properties", "project"})), 1u);
}

// Walking a row's path from the outermost name down the tree reaches the
// row, a "*" row as the row of any child of its parent; a path no row lies
// at or under has no node.
TEST(PomHandlerTableTest, TreeReachesEveryRowAlongItsPath) {
  for (const auto& row : handlers()) {
    const PomPath& path = row->path();
    const bool wildcard = path.front() == "*";
    const PomPathNode* node = &handlerTree();
    // Paths are stored innermost first, so the reverse iterators walk from the root down. For a
    // wildcard row the walk stops one name early: {"*", "properties", "project"} goes through
    // project and properties, and the row is then expected in anyChild of that node. A missing
    // child makes node null and ends the loop.
    for (auto name = path.rbegin(); node && name != path.rend() - (wildcard ? 1 : 0); ++name) node = node->child(*name);
    ASSERT_NE(node, nullptr) << CustomList::fromNames(path)->toString();
    EXPECT_EQ(wildcard ? node->anyChild : node->handler, row.get()) << CustomList::fromNames(path)->toString();
  }
  const PomPathNode* project = handlerTree().child("project");
  ASSERT_NE(project, nullptr);
  EXPECT_EQ(project->child("build"), nullptr);
  // A name counts only at its full path; groupId without project above it leads nowhere.
  EXPECT_EQ(handlerTree().child("groupId"), nullptr);
}

// Placeholders such as ${d} must come through unchanged, as the handlers do no substitution.
TEST(PomHandlerTableTest, ProjectRowsStoreTheirTextAsWritten) {
  auto parser =
      readPom(coordinates("<description>${d}</description><url>https://example.org</url><packaging>${p}</packaging>"
                          "<name>ignored</name><modules><module>m</module></modules>"));
  const auto& s = parser.state();
  EXPECT_EQ(s.description, "${d}");
  EXPECT_EQ(s.url, "https://example.org");
  EXPECT_EQ(s.packagingOpt, core::Type("${p}"));
  EXPECT_EQ(readPom(coordinates("<version>2.0</version>")).state().version, "2.0");
}

// A dependency with nothing but coordinates is valid. The missing version becomes the constraint
// of the empty text, and transitive is true though no element says so.
TEST(PomHandlerTableTest, DependencyWithOnlyCoordinatesGetsTheDefaults) {
  auto dependency = onlyDependency(coordinates(dependencies("")));
  ASSERT_TRUE(dependency);
  EXPECT_EQ(dependency->module(), core::Module::apply(core::Organization("g"), core::ModuleName("a")));
  EXPECT_EQ(dependency->versionConstraint(), version::VersionConstraint::apply(""));
  EXPECT_EQ(dependency->variantSelector(), core::VariantSelector::emptyConfiguration());
  EXPECT_EQ(dependency->publication()->name(), "");
  EXPECT_EQ(dependency->publication()->type(), core::Type::empty);
  EXPECT_EQ(dependency->publication()->classifier(), core::Classifier::empty);
  EXPECT_FALSE(dependency->optional());
  EXPECT_TRUE(dependency->transitive());
  EXPECT_TRUE(dependency->minimizedExclusions().isEmpty());
  // Read once more because onlyDependency hands back only the second half of the entry, and the
  // configuration is in the first.
  auto parser = readPom(coordinates(dependencies("")));
  EXPECT_EQ(parser.state().dependencies.front().first.configuration, core::Configuration::empty);
}

// When an element is repeated the later text replaces the earlier, so versions 1 and 2 give "2".
// Pom::dependency keeps the first one instead.
TEST(PomHandlerTableTest, DependencyChildrenFillTheRecord) {
  auto parser = readPom(
      coordinates(dependencies("<version>1</version><version>2</version><scope>test</scope><type>test-jar</type>"
                               "<classifier>tests</classifier><optional>true</optional>")));
  const auto& [variant, dependency] = parser.state().dependencies.front();
  EXPECT_EQ(variant.configuration, core::Configuration("test"));
  EXPECT_EQ(dependency->versionConstraint().asString(), "2");
  EXPECT_EQ(dependency->publication()->type(), core::Type("test-jar"));
  EXPECT_EQ(dependency->publication()->classifier(), core::Classifier("tests"));
  EXPECT_TRUE(dependency->optional());
}

// The text is trimmed before the comparison, so " true\n" counts, but the case must match and
// "TRUE" does not. Pom::dependency does not trim and takes " true" as false.
TEST(PomHandlerTableTest, OptionalIsTrueOnlyForTheExactText) {
  const std::pair<const char*, bool> cases[] = {
      {"<optional>true</optional>", true},  {"<optional> true\n</optional>", true},
      {"<optional>True</optional>", false}, {"<optional>TRUE</optional>", false},
      {"<optional>yes</optional>", false},  {"<optional/>", false},
  };
  for (const auto& [xml, optional] : cases) {
    auto dependency = onlyDependency(coordinates(dependencies(xml)));
    ASSERT_TRUE(dependency);
    EXPECT_EQ(dependency->optional(), optional) << xml;
  }
}

// Either half of an exclusion may be left out and then means "*", so a bare exclusion element
// shuts out every module. Pom::dependency, by contrast, fails when the groupId is absent.
TEST(PomHandlerTableTest, ExclusionsDefaultToTheWildcard) {
  using core::ModuleName;
  using core::Organization;
  // Absent and empty differ: without a groupId the organization is "*", but with an empty groupId
  // element it is the empty text. The last case repeats x:y and expects it once.
  const std::pair<const char*, Exclusions> cases[] = {
      {"<exclusion><groupId>x</groupId></exclusion>", {{Organization("x"), ModuleName("*")}}},
      {"<exclusion><artifactId>y</artifactId></exclusion>", {{Organization("*"), ModuleName("y")}}},
      {"<exclusion/>", {{Organization("*"), ModuleName("*")}}},
      {"<exclusion><groupId/><artifactId>y</artifactId></exclusion>", {{Organization(""), ModuleName("y")}}},
      {"<exclusion><groupId>x</groupId><artifactId>y</artifactId></exclusion>"
       "<exclusion><groupId>x</groupId><artifactId>y</artifactId></exclusion>",
       {{Organization("x"), ModuleName("y")}}},
  };
  for (const auto& [xml, expected] : cases) {
    auto dependency = onlyDependency(coordinates(dependencies(std::string("<exclusions>") + xml + "</exclusions>")));
    ASSERT_TRUE(dependency);
    EXPECT_EQ(dependency->minimizedExclusions(), core::MinimizedExclusions::apply(expected)) << xml;
  }
}

// Exclusions gather across all the blocks of one dependency, where Pom::dependency reads only the
// first block. What was gathered must be cleared before the next dependency starts, or b would
// take over the exclusions of a.
TEST(PomHandlerTableTest, ExclusionBlocksJoinAndResetPerDependency) {
  auto parser = readPom(
      coordinates("<dependencies>"
                  "<dependency><groupId>g</groupId><artifactId>a</artifactId>"
                  "<exclusions><exclusion><groupId>x</groupId><artifactId>1</artifactId></exclusion></exclusions>"
                  "<exclusions><exclusion><groupId>y</groupId><artifactId>2</artifactId></exclusion></exclusions>"
                  "</dependency>"
                  "<dependency><groupId>g</groupId><artifactId>b</artifactId></dependency>"
                  "</dependencies>"));
  const auto& list = parser.state().dependencies;
  ASSERT_EQ(list.size(), 2u);
  Exclusions both{{core::Organization("x"), core::ModuleName("1")}, {core::Organization("y"), core::ModuleName("2")}};
  EXPECT_EQ(list[0].second->minimizedExclusions(), core::MinimizedExclusions::apply(both));
  EXPECT_TRUE(list[1].second->minimizedExclusions().isEmpty());
}

// Managed dependencies go into a list of their own, so three does not appear among the two direct
// ones. Each entry carries its own scope; a scope left over from the dependency before would show
// up here.
TEST(PomHandlerTableTest, DependenciesKeepDocumentOrderAndTheirScopes) {
  auto parser = readPom(
      coordinates("<dependencies>"
                  "<dependency><groupId>g</groupId><artifactId>one</artifactId><scope>compile</scope></dependency>"
                  "<dependency><groupId>g</groupId><artifactId>two</artifactId><scope>runtime</scope></dependency>"
                  "</dependencies>"
                  "<dependencyManagement><dependencies>"
                  "<dependency><groupId>m</groupId><artifactId>three</artifactId><scope>import</scope></dependency>"
                  "</dependencies></dependencyManagement>"));
  const auto& s = parser.state();
  ASSERT_EQ(s.dependencies.size(), 2u);
  EXPECT_EQ(s.dependencies[0].second->module()->name().value(), "one");
  EXPECT_EQ(s.dependencies[0].first.configuration, core::Configuration("compile"));
  EXPECT_EQ(s.dependencies[1].second->module()->name().value(), "two");
  EXPECT_EQ(s.dependencies[1].first.configuration, core::Configuration("runtime"));
  ASSERT_EQ(s.dependencyManagement.size(), 1u);
  EXPECT_EQ(s.dependencyManagement[0].second->module()->name().value(), "three");
  EXPECT_EQ(s.dependencyManagement[0].first.configuration, core::Configuration("import"));
}

// The full path decides, not the element name. The first case has the dependencies below a plugin,
// the second lacks the dependencies level inside dependencyManagement. Both are skipped without an
// error, so project() still succeeds.
TEST(PomHandlerTableTest, DependenciesAtOtherPathsAreIgnored) {
  const char* cases[] = {
      "<build><plugins><plugin><dependencies><dependency><groupId>p</groupId><artifactId>q</artifactId>"
      "</dependency></dependencies></plugin></plugins></build>",
      "<dependencyManagement><dependency><groupId>p</groupId><artifactId>q</artifactId></dependency>"
      "</dependencyManagement>",
  };
  for (const char* xml : cases) {
    auto parser = readPom(coordinates(xml));
    EXPECT_TRUE(parser.state().dependencies.empty()) << xml;
    EXPECT_TRUE(parser.state().dependencyManagement.empty()) << xml;
    EXPECT_TRUE(parser.state().project().isRight()) << xml;
  }
}

// A faulty dependency does not show while the document is being read: the parser still returns a
// state, and the error comes out of project(). The texts start with "dependency" for invalid
// characters, which sets them apart from errors about the project's own coordinates.
TEST(PomHandlerTableTest, UnusableDependenciesFailTheRead) {
  const std::pair<std::string, std::string> cases[] = {
      {"<dependency><artifactId>a</artifactId></dependency>", "No organization found for a dependency"},
      {"<dependency><groupId>g</groupId></dependency>", "No artifactId found for a dependency"},
      {"<dependency><groupId>g/h</groupId><artifactId>a</artifactId></dependency>",
       "dependency groupId g/h contains invalid '/'"},
      {"<dependency><groupId>g</groupId><artifactId>a\\b</artifactId></dependency>",
       "dependency artifactId a\\b contains invalid '\\'"},
      {"<dependency><groupId>g</groupId><artifactId>a</artifactId><version>1/2</version></dependency>",
       "dependency version 1/2 contains invalid '/'"},
  };
  for (const auto& [dependency, error] : cases) {
    // Each faulty dependency is tried as a direct, a managed and a profile dependency, because all
    // three places must report the same error.
    for (const std::string& where :
         {"<dependencies>" + dependency + "</dependencies>",
          "<dependencyManagement><dependencies>" + dependency + "</dependencies></dependencyManagement>",
          "<profiles><profile><dependencies>" + dependency + "</dependencies></profile></profiles>"}) {
      auto parser = readPom(coordinates(where));
      // For the direct case this shows that the faulty entry is not stored in spite of the error.
      EXPECT_TRUE(parser.state().dependencies.empty()) << where;
      auto result = parser.state().project();
      ASSERT_TRUE(result.isLeft()) << where;
      EXPECT_EQ(result.left(), error) << where;
    }
  }
}

// The first dependency lacks both coordinates, the second only its artifactId. The expected text
// shows that the groupId is checked before the artifactId and that a later error does not
// overwrite an earlier one.
TEST(PomHandlerTableTest, FirstUnusableDependencyIsReported) {
  auto result = readPom(coordinates("<dependencies><dependency/><dependency><groupId>g</groupId></dependency>"
                                    "</dependencies>"))
                    .state()
                    .project();
  ASSERT_TRUE(result.isLeft());
  EXPECT_EQ(result.left(), "No organization found for a dependency");
}

}  // namespace
}  // namespace dirizada::maven
