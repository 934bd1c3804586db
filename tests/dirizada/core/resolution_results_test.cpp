// What a finished state answers: orders, reverse dependencies, versions,
// errors and artifacts.

#include <gtest/gtest.h>

#include <string>

#include "dirizada/core/resolution.h"
#include "dirizada/core/resolution_process.h"
#include "platform/failure.h"
#include "support/memory_repository.h"

namespace dirizada::core {
namespace {

using testing_support::compileEntry;
using testing_support::dependency;
using testing_support::module;
using testing_support::pom;
using version::VersionConstraint;

Resolution resolve(const std::shared_ptr<testing_support::MemoryRepository>& repository, const Resolution& start) {
  return testing_support::resolveThrough(repository, start);
}

// Gives "name:version" for each dependency in the order received. The organization is left out,
// and a cleared version leaves nothing after the colon.
std::vector<std::string> names(const std::vector<std::shared_ptr<const Dependency>>& dependencies) {
  std::vector<std::string> texts;
  for (const auto& d : dependencies)
    texts.push_back(d->module()->name().value() + ":" + d->versionConstraint().asString());
  return texts;
}

// Roots a and b; a brings c, b brings d, c brings d too.
std::shared_ptr<testing_support::MemoryRepository> twoRoots() {
  auto repository = std::make_shared<testing_support::MemoryRepository>("memory");
  repository->add(pom("a", "1", {compileEntry(dependency("c", "1"))}));
  repository->add(pom("b", "1", {compileEntry(dependency("d", "1"))}));
  repository->add(pom("c", "1", {compileEntry(dependency("d", "[1,2)"))}));
  repository->add(pom("d", "1"));
  // c asks for d by a range, so the repository needs a list of d's versions to choose from; a
  // fixed version such as b's does not need it.
  Versions listing;
  listing.available0 = {version::Version("1")};
  repository->setListing(module("d"), listing);
  return repository;
}

TEST(ResolutionResults, OrderedDependenciesAreBreadthFirstEachOnce) {
  const Resolution done =
      resolve(twoRoots(), Resolution::apply().withRootDependencies({dependency("a", "1"), dependency("b", "1")}));
  ASSERT_TRUE(done.isDone());
  // Reconciled versions keep the merged constraint; retained ones the fetched version.
  EXPECT_EQ(names(done.orderedDependencies0(false, true)),
            (std::vector<std::string>{"a:1", "b:1", "c:1", "d:[1,2)&1"}));
  EXPECT_EQ(names(done.orderedDependencies0(false, false)), (std::vector<std::string>{"a:1", "b:1", "c:1", "d:1"}));
  const auto& reverse = done.reverseDependencies();
  // The keys of the reverse map carry no version and the default runtime configuration, so the
  // dependency must be brought into that form before the lookup; at() throws for any other form.
  // The parents have their versions cleared too, hence "b:" and "c:".
  EXPECT_EQ(
      names(reverse.at(dependency("d", "1")
                           ->withVariantSelector(VariantSelector::ConfigurationBased{Configuration::defaultRuntime})
                           ->clearVersion())),
      (std::vector<std::string>{"b:", "c:"}));
  // Nothing depends on the root a, so it must not appear as a child.
  for (const auto& [child, parents] : reverse) EXPECT_NE(child->module()->name().value(), "a");
}

TEST(ResolutionResults, RetainedVersionsNeedTheProjectsOfTheReconciledVersions) {
  auto repository = std::make_shared<testing_support::MemoryRepository>("memory");
  repository->add(pom("a", "1"));
  Resolution state = resolve(repository, Resolution::apply().withRootDependencies({dependency("a", "1")}));
  EXPECT_EQ(state.retainedVersions().at(module("a")).repr(), "1");
  // A root whose project is not fetched yet.
  const Resolution pending = state.withRootDependencies({dependency("a", "1"), dependency("b", "[1.0,2.0)")});
  try {
    (void)pending.retainedVersions();
    ADD_FAILURE() << "no failure";
  } catch (const platform::Failure& failure) {
    EXPECT_EQ(failure.typeName(), "java.lang.RuntimeException");
    EXPECT_EQ(*failure.message(), "Cannot find org:b:[1.0,2.0) in projectCache");
  }
  // The loose form does not fail for b but answers with its reconciled constraint, the range
  // itself.
  EXPECT_EQ(pending.retainedVersionsLoose().at(module("b")).repr(), "[1.0,2.0)");
  // Both flags: only the retained version applies.
  EXPECT_EQ(pending.updated(dependency("a", "[0,9)"), true, true, false, true)->versionConstraint().asString(), "1");
  // The requested 3 is replaced by the range from the roots, because the reconciled version
  // applies whatever the dependency asked for.
  EXPECT_EQ(pending.updated(dependency("b", "3"), false, true, false, false)->versionConstraint().asString(),
            "[1.0,2.0)");
  // A module without a fetched project gives an empty set, not a failure.
  EXPECT_EQ(pending.configsOf(*dependency("b", "3")), ConfigurationSet{});
}

TEST(ResolutionResults, ErrorsListTheFetchFailuresFirstThenTheVariantFailures) {
  auto repository = std::make_shared<testing_support::MemoryRepository>("memory");
  Project::Fields gradle = pom("variants", "1").fields();
  // The only variant offers the Java API usage, so the project is fetched without trouble and
  // asking it for the test configuration fails afterwards. That makes it a variant failure and not
  // a fetch failure.
  gradle.variants = Project::VariantMap{{Variant::Attributes{"apiElements"}, {{"org.gradle.usage", "java-api"}}}};
  repository->add(Project(gradle));
  const auto test =
      dependency("variants", "1")->withVariantSelector(VariantSelector::ConfigurationBased{Configuration::test});
  const Resolution done = resolve(
      repository, Resolution::apply().withRootDependencies({dependency("gone", "1"), dependency("lost", "2"), test}));
  const auto errors = done.errors0();
  // The size is checked fatally because the entries are then read by index. The first two follow
  // the order of the roots.
  ASSERT_EQ(errors.size(), 3U);
  EXPECT_EQ(errors[0].second, (std::vector<std::string>{"org:gone:1 not found in memory"}));
  EXPECT_EQ(errors[1].second, (std::vector<std::string>{"org:lost:2 not found in memory"}));
  EXPECT_EQ(errors[2].first.first, module("variants"));
  EXPECT_EQ(errors[2].second,
            (std::vector<std::string>{"Cannot find equivalent variants for configuration test of org:variants:1"}));
}

TEST(ResolutionResults, ArtifactsAskTheSourceForTheDependencysClassifier) {
  auto repository = std::make_shared<testing_support::MemoryRepository>("memory");
  repository->add(pom("lib", "1"));
  // The classifier sits on the dependency's own publication, so it has to reach the artifact
  // source without the caller naming it.
  const auto sources =
      dependency("lib", "1")
          ->withPublication(Publication::apply("", Type::empty, Extension::empty, Classifier::sources));
  const Resolution done = resolve(repository, Resolution::apply().withRootDependencies({sources}));
  const auto urls = [&](const std::optional<std::vector<Classifier>>& classifiers) {
    std::vector<std::string> texts;
    for (const auto& [d, publication, artifact] : done.dependencyArtifacts0(classifiers, std::nullopt, true)) {
      texts.push_back(artifact.url);
    }
    return texts;
  };
  EXPECT_EQ(urls(std::nullopt), (std::vector<std::string>{"memory://memory/lib-1-sources.jar"}));
  // Asking for javadoc adds to the dependency's own classifier and does not replace it: the
  // sources file is still listed, after the one asked for.
  EXPECT_EQ(urls(std::vector<Classifier>{Classifier::javadoc}),
            (std::vector<std::string>{"memory://memory/lib-1-javadoc.jar", "memory://memory/lib-1-sources.jar"}));
}

}  // namespace
}  // namespace dirizada::core
