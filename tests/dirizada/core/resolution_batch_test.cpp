// Wide batches give what computing their items one at a time gives: the
// same results, each under its own key, in the same order, with the same
// errors.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dirizada/core/resolution.h"
#include "support/memory_repository.h"

namespace dirizada::core {
namespace {

using testing_support::compileEntry;
using testing_support::dependency;
using testing_support::module;
using testing_support::pom;
using version::VersionConstraint;

// Wide enough for repeats and errors to fall far apart in one batch.
constexpr int kWidth = 300;

std::string member(int index) { return "m" + std::to_string(index); }
std::string leaf(int index) { return "leaf" + std::to_string(index); }

// Every tenth member is a Gradle project with variants only, which a
// dependency through the test configuration cannot select.
bool failing(int index) { return index % 10 == 3; }

// The parent gives the version of every member's own leaf, and manages
// the shared leaf's.
Project parent() {
  // Members depend on both parts: the ${leaf.version} of their leaf becomes 2 through the
  // property, and the empty version of the shared leaf becomes 5 through the management entry. A
  // member completed without this parent would have neither.
  return pom("parent", "1")
      .withProperties({{"leaf.version", "2"}})
      .withDependencyManagement0({compileEntry(dependency("shared", "5"))});
}

Project memberProject(int index) {
  Project::Fields fields =
      pom(member(index), "1",
          {compileEntry(dependency(leaf(index), "${leaf.version}")), compileEntry(dependency("shared", ""))})
          .fields();
  // Module and version must match what parent() builds, as this is how the member finds it.
  fields.parent0 = Project::Parent{module("parent"), version::Version("1")};
  if (failing(index))
    fields.variants = Project::VariantMap{{Variant::Attributes{"apiElements"}, {{"org.gradle.usage", "java-api"}}}};
  return Project(std::move(fields));
}

// A failing member needs both halves: variants without a match in its project, and this selector
// asking for the test configuration. The others keep the plain dependency and select normally.
std::shared_ptr<const Dependency> memberDependency(int index) {
  const auto plain = dependency(member(index), "1");
  return failing(index) ? plain->withVariantSelector(VariantSelector::ConfigurationBased{Configuration::test}) : plain;
}

Resolution::ProjectEntry entry(const Project& project) {
  // One source serves all entries, so caches filled by separate calls do not differ in it. The
  // project itself is a new object each time.
  static const auto source = std::make_shared<testing_support::MemoryRepository>("memory");
  return {{project.module(), VersionConstraint::apply(project.version0().repr())},
          CachedProject{source, std::make_shared<const Project>(project)}};
}

std::vector<Resolution::ProjectEntry> memberEntries() {
  std::vector<Resolution::ProjectEntry> entries;
  for (int index = 0; index < kWidth; ++index) entries.push_back(entry(memberProject(index)));
  return entries;
}

std::vector<std::shared_ptr<const Dependency>> memberDependencies() {
  std::vector<std::shared_ptr<const Dependency>> dependencies;
  for (int index = 0; index < kWidth; ++index) dependencies.push_back(memberDependency(index));
  return dependencies;
}

TEST(ResolutionBatches, CompletingABatchGivesWhatCompletingEachProjectGives) {
  // The parent goes in first and by itself, so that it is already cached when the members that
  // inherit from it are completed, in one call or in 300.
  const Resolution start = Resolution::apply().addToProjectCache0({entry(parent())});
  const Resolution batch = start.addToProjectCache0(memberEntries());
  Resolution single = start;
  for (const auto& each : memberEntries()) single = single.addToProjectCache0({each});
  EXPECT_TRUE(batch.projectCache0() == single.projectCache0());
  // Beyond equality with the one-by-one cache, this checks that no result landed under another
  // member's key: the first dependency of member 7 must be leaf7. The assertions come before the
  // dereference and before front(), which need a value.
  for (int index = 0; index < kWidth; ++index) {
    const CachedProject* cached = batch.projectCache0().find({module(member(index)), VersionConstraint::apply("1")});
    ASSERT_NE(cached, nullptr) << index;
    EXPECT_EQ(cached->project->module(), module(member(index)));
    ASSERT_FALSE(cached->project->dependencies0().empty()) << index;
    EXPECT_EQ(cached->project->dependencies0().front().second->module(), module(leaf(index)));
  }
}

TEST(ResolutionBatches, FinalDependenciesOfAWideSetKeepTheirOrderErrorsAndMemo) {
  const std::vector<std::shared_ptr<const Dependency>> members = memberDependencies();
  const Resolution state = Resolution::apply()
                               .addToProjectCache0({entry(parent())})
                               .addToProjectCache0(memberEntries())
                               .withRootDependencies(members)
                               .withDependencySet(DependencySet::empty().add(members));
  // The same state with nothing computed yet, asked one member at a time.
  const Resolution fresh = state.withFilter(state.filter());
  std::vector<std::shared_ptr<const Dependency>> dependencies;
  std::vector<std::pair<std::shared_ptr<const Dependency>, std::string>> errors;
  std::size_t listed = 0;
  // The set's own order is the expected order for both results and errors, so the two lists are
  // gathered in one pass. The set gives raw pointers, from which the shared owner is recovered.
  for (const Dependency* member : state.dependencySet().minimizedSet()) {
    const std::shared_ptr<const Dependency> dependency = member->shared_from_this();
    const FinalDependencies each = fresh.finalDependencies0(dependency);
    if (each.isLeft()) {
      errors.emplace_back(dependency, each.left().message());
      continue;
    }
    dependencies.insert(dependencies.end(), each.right().begin(), each.right().end());
    ++listed;
  }
  // Indexes 3, 13, up to 293 fail, which makes 30 errors. The other 270 members give two
  // dependencies each, their leaf and the shared one, so 540 in all.
  ASSERT_EQ(errors.size(), static_cast<std::size_t>(kWidth / 10));
  ASSERT_EQ(dependencies.size(), 2 * listed);

  // This call computes the whole set in one batch. It must come before copyWithCache below, which
  // hands on what has been computed by then.
  const Resolution::TransitiveDependenciesAndErrors& gathered = state.transitiveDependenciesAndErrors();
  EXPECT_EQ(gathered.dependencies, DependencyBlocks(dependencies));
  ASSERT_EQ(gathered.errors.size(), errors.size());
  for (std::size_t index = 0; index < errors.size(); ++index) {
    EXPECT_EQ(gathered.errors[index].first, errors[index].first) << index;
    EXPECT_EQ(gathered.errors[index].second.message(), errors[index].second) << index;
  }

  // What was computed moves into the next state's cache, each list under
  // its own dependency.
  const Resolution next =
      state.copyWithCache(state.rootDependencies(), state.dependencySet(), state.conflicts(), state.errorCache());
  // Failures are not cached: the size is 270, not 300, and a failing member is looked up as null
  // below.
  EXPECT_EQ(next.finalDependenciesCache().size(), listed);
  for (const Dependency* member : state.dependencySet().minimizedSet()) {
    const std::shared_ptr<const Dependency> dependency = member->shared_from_this();
    const FinalDependencies each = fresh.finalDependencies0(dependency);
    const auto* cached = next.finalDependenciesCache().find(dependency.get());
    if (each.isLeft()) {
      EXPECT_EQ(cached, nullptr) << dependency->toString();
    } else {
      ASSERT_NE(cached, nullptr) << dependency->toString();
      EXPECT_EQ(*cached, each.right());
    }
  }
}

TEST(ResolutionBatches, AWideResolutionReachesEveryLeafInOrder) {
  auto repository = std::make_shared<testing_support::MemoryRepository>("memory");
  repository->add(parent());
  for (int index = 0; index < kWidth; ++index) {
    repository->add(memberProject(index));
    repository->add(pom(leaf(index), "2"));
  }
  repository->add(pom("shared", "5"));
  // The leaves of failing members are in the repository too, so their absence from the result
  // comes from the failed selection and not from a missing project.
  const Resolution done =
      testing_support::resolveThrough(repository, Resolution::apply().withRootDependencies(memberDependencies()));
  // Thirty members fail, yet the resolution still counts as done; errors are reported beside the
  // result and do not stop it.
  ASSERT_TRUE(done.isDone());
  std::vector<std::string> expected;
  for (int index = 0; index < kWidth; ++index) expected.push_back(member(index) + ":1");
  bool sharedMet = false;
  // Dependencies follow after all 300 members, failing ones included. The shared leaf is listed
  // once, where it is first met: leaf0, shared, leaf1, leaf2, leaf4. That gives 300 + 270 + 1 =
  // 571 entries.
  for (int index = 0; index < kWidth; ++index) {
    if (failing(index)) continue;
    expected.push_back(leaf(index) + ":2");
    if (!sharedMet) expected.push_back("shared:5");
    sharedMet = true;
  }
  std::vector<std::string> ordered;
  for (const auto& dependency : done.orderedDependencies0(false, true)) {
    ordered.push_back(dependency->module()->name().value() + ":" + dependency->versionConstraint().asString());
  }
  EXPECT_EQ(ordered, expected);
  std::vector<std::string> failed;
  // Comparing whole lists also checks the order, m3, m13 and so on, and that a failing member has
  // a single entry.
  for (const auto& [key, messages] : done.errors0()) failed.push_back(key.first->name().value());
  std::vector<std::string> expectedFailed;
  for (int index = 0; index < kWidth; ++index) {
    if (failing(index)) expectedFailed.push_back(member(index));
  }
  EXPECT_EQ(failed, expectedFailed);
}

}  // namespace
}  // namespace dirizada::core
