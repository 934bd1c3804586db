#include "dirizada/graph/dependency_tree.h"

#include <gtest/gtest.h>

#include <string>

#include "dirizada/core/resolution_process.h"
#include "dirizada/graph/reverse_module_tree.h"
#include "support/memory_repository.h"

namespace dirizada::graph {
namespace {

using testing_support::compileEntry;
using testing_support::dependency;
using testing_support::MemoryRepository;
using testing_support::module;
using testing_support::pom;

core::Resolution resolve(const std::shared_ptr<MemoryRepository>& repository,
                         std::vector<std::shared_ptr<const core::Dependency>> roots) {
  return testing_support::resolveThrough(repository, core::Resolution::apply().withRootDependencies(std::move(roots)));
}

core::Project relocatedTo(const std::string& name, const std::string& target) {
  core::Project::Fields fields = pom(name, "1", {compileEntry(dependency(target, "1"))}).fields();
  fields.relocated = true;
  return core::Project(std::move(fields));
}

std::vector<std::string> childNames(const DependencyTree::Node& node) {
  std::vector<std::string> names;
  for (const auto& child : node.children()) {
    names.push_back(child.dependency()->module()->name().value() + ":" +
                    child.initialDependency()->versionConstraint().asString());
  }
  return names;
}

TEST(DependencyTree, ChildrenAreSortedAndRelocationsFollowedToTheirEnd) {
  auto repository = std::make_shared<MemoryRepository>("memory");
  repository->add(pom("app", "1", {compileEntry(dependency("zeta", "1")), compileEntry(dependency("alpha", "1"))}));
  repository->add(pom("zeta", "1"));
  repository->add(relocatedTo("alpha", "beta"));
  repository->add(relocatedTo("beta", "gamma"));
  repository->add(pom("gamma", "1"));
  const core::Resolution done = resolve(repository, {dependency("app", "1")});
  ASSERT_TRUE(done.isDone());
  const auto forest = DependencyTree::apply(done, std::nullopt, false);
  ASSERT_EQ(forest.size(), 1U);
  EXPECT_EQ(childNames(forest[0]), (std::vector<std::string>{"gamma:1", "zeta:1"}));
  EXPECT_EQ(forest[0].retainedVersion0().repr(), "1");
  EXPECT_TRUE(DependencyTree::apply(core::Resolution::apply(), std::nullopt, false).empty());
}

TEST(DependencyTree, ARelocationCycleStopsAtTheRepeat) {
  auto repository = std::make_shared<MemoryRepository>("memory");
  repository->add(pom("app", "1", {compileEntry(dependency("ping", "1"))}));
  repository->add(relocatedTo("ping", "pong"));
  repository->add(relocatedTo("pong", "ping"));
  const core::Resolution done = resolve(repository, {dependency("app", "1")});
  ASSERT_TRUE(done.isDone());
  const auto forest = DependencyTree::apply(done, std::nullopt, false);
  const auto children = forest[0].children();
  ASSERT_EQ(children.size(), 1U);
  EXPECT_EQ(children[0].dependency()->module()->name().value(), "ping");
}

TEST(ReverseModuleTree, DependeesComeFromRootsThenFromModulesAndCyclesEnd) {
  auto repository = std::make_shared<MemoryRepository>("memory");
  repository->add(pom("a", "1", {compileEntry(dependency("b", "1"))}));
  repository->add(pom("b", "1", {compileEntry(dependency("a", "1"))}));
  const core::Resolution done = resolve(repository, {dependency("a", "1"), dependency("a", "1")});
  const auto tops = ReverseModuleTree::apply(done, std::vector{module("a"), module("b"), module("absent")}, false);
  ASSERT_EQ(tops.size(), 2U);
  const auto aDependees = tops[0].dependees();
  ASSERT_EQ(aDependees.size(), 2U);
  EXPECT_EQ(aDependees[0].module(), module("a"));  // the roots' request, once
  EXPECT_TRUE(aDependees[0].dependees().empty());
  EXPECT_EQ(aDependees[1].module(), module("b"));
  EXPECT_EQ(tops[1].dependees().front().module(), module("a"));
  EXPECT_EQ(tops[1].dependsOnModule(), module("b"));
}

}  // namespace
}  // namespace dirizada::graph
