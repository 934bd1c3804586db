// The engine stepped by hand over scripted project caches: what is missing,
// what is added, and the state each fix point ends in.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "dirizada/core/resolution.h"
#include "platform/failure.h"
#include "support/memory_repository.h"

namespace dirizada::core {
namespace {

using testing_support::compileEntry;
using testing_support::dependency;
using testing_support::module;
using testing_support::pom;
using testing_support::resolved;
using version::VersionConstraint;

using Projects = std::map<std::pair<std::string, std::string>, Project>;

class NoFiles : public ArtifactSource {
 public:
  std::vector<std::pair<std::shared_ptr<const Publication>, util::Artifact>> artifacts(
      const Dependency&, const Project&, const std::optional<std::vector<Classifier>>&) const override {
    return {};
  }
  std::string toString() const override { return "NoFiles"; }
};

// The scripted cache: projects by "org:name" and version text.
struct Script {
  Projects projects;
  std::shared_ptr<const ArtifactSource> source = std::make_shared<NoFiles>();
  std::vector<std::string> fetched;

  void add(const Project& project) {
    projects.emplace(std::pair(project.module()->toString(), project.version0().repr()), project);
  }

  // The project of the key's very text, else the highest version of the
  // module within the key's interval; null for none.
  const Project* lookUp(const ModuleVersion& key) const {
    const std::string name = key.first->toString();
    if (const auto exact = projects.find({name, key.second.asString()}); exact != projects.end()) return &exact->second;
    const Project* highest = nullptr;
    for (auto it = projects.lower_bound({name, ""}); it != projects.end() && it->first.first == name; ++it) {
      const version::Version& version = it->second.version0();
      if (!key.second.interval().contains(version)) continue;
      if (highest == nullptr || version.compare(highest->version0()) > 0) highest = &it->second;
    }
    return highest;
  }

  // Takes the keys from the script, recording each, or a "not found" error.
  Resolution answer(Resolution state, const std::vector<ModuleVersion>& keys) {
    std::vector<Resolution::ErrorEntry> errors;
    std::vector<Resolution::ProjectEntry> found;
    for (const ModuleVersion& key : keys) {
      fetched.push_back(key.first->toString() + ":" + key.second.asString());
      if (const Project* project = lookUp(key)) {
        found.push_back({key, CachedProject{source, std::make_shared<const Project>(*project)}});
      } else {
        errors.push_back({key, {"not found"}});
      }
    }
    state = state.addToErrorCache0(errors);
    // Parents and BOMs go in before what they complete.
    while (!found.empty()) {
      std::vector<Resolution::ProjectEntry> waiting;
      OrderedKeys needed;
      for (auto& entry : found) {
        if (!state.dependencyManagementMissing0(*entry.second.project, needed)) {
          state = state.addToProjectCache0({entry});
        } else {
          waiting.push_back(std::move(entry));
        }
      }
      if (waiting.size() == found.size()) state = answer(state, std::move(needed).take());
      found = std::move(waiting);
    }
    return state;
  }

  Resolution run(Resolution state) {
    for (int cycle = 0; cycle < 50; ++cycle) {
      state = state.nextIfNoMissing();
      if (state.isDone() || state.missingFromCache().empty()) return state;
      state = answer(state, state.missingFromCache());
    }
    ADD_FAILURE() << "no fix point";
    return state;
  }
};

Resolution withRoots(std::vector<std::shared_ptr<const Dependency>> roots) {
  return Resolution::apply().withRootDependencies(std::move(roots));
}

TEST(ResolutionStep, AResolutionWithoutRootsIsDoneAtOnce) {
  const Resolution state = Resolution::apply();
  EXPECT_TRUE(state.missingFromCache().empty());
  EXPECT_TRUE(state.isDone());
  EXPECT_TRUE(state.nextIfNoMissing() == state);
}

TEST(ResolutionStep, FollowsTransitiveDependenciesToTheFixPoint) {
  Script script;
  script.add(pom("a", "1", {compileEntry(dependency("b", "1"))}));
  script.add(pom("b", "1", {compileEntry(dependency("c", "1"))}));
  script.add(pom("c", "1"));
  const Resolution start = withRoots({dependency("a", "1")});
  EXPECT_EQ(start.missingFromCache().size(), 1U);
  EXPECT_TRUE(start.nextIfNoMissing().sameInstance(start));  // something is missing
  const Resolution done = script.run(start);
  EXPECT_TRUE(done.isDone());
  EXPECT_EQ(resolved(done), (std::vector<std::string>{"a:1", "b:1", "c:1"}));
  EXPECT_EQ(script.fetched, (std::vector<std::string>{"org:a:1", "org:b:1", "org:c:1"}));
  EXPECT_TRUE(done.errors0().empty());
}

// A state takes the final dependencies of the members its state before
// gathered; a member whose project arrives in between brings its own in
// its place among them, not after them.
TEST(ResolutionStep, AMemberFetchedLaterBringsItsDependenciesInItsPlace) {
  const auto a = dependency("a", "1");
  const auto b = dependency("b", "1");
  const auto cached = [](const Project& project) {
    return Resolution::ProjectEntry{
        {project.module(), VersionConstraint::apply(project.version0().repr())},
        CachedProject{std::make_shared<NoFiles>(), std::make_shared<const Project>(project)}};
  };
  const auto names = [](const Resolution& state) {
    std::vector<std::string> texts;
    for (const auto& dependency : state.transitiveDependencies()) texts.push_back(dependency->module()->name().value());
    return texts;
  };
  const Resolution held = withRoots({a, b}).withDependencySet(DependencySet::empty().add({a, b}));
  const Resolution onlyB = held.addToProjectCache0({cached(pom("b", "1", {compileEntry(dependency("y", "1"))}))});
  EXPECT_EQ(names(onlyB), (std::vector<std::string>{"y"}));
  const Resolution both = onlyB.addToProjectCache0({cached(pom("a", "1", {compileEntry(dependency("x", "1"))}))});
  EXPECT_EQ(names(both), (std::vector<std::string>{"x", "y"}));
}

// After a fetch a state only asks again for what is still missing of what
// its state before missed, in the same order; a state given back a smaller
// error cache asks for what it forgot again.
TEST(ResolutionStep, WhatAFetchLeftOutStaysMissingInOrder) {
  const auto keyOf = [](const std::string& name) { return ModuleVersion{module(name), VersionConstraint::apply("1")}; };
  const auto names = [](const std::vector<ModuleVersion>& keys) {
    std::vector<std::string> texts;
    for (const ModuleVersion& key : keys) texts.push_back(key.first->name().value());
    return texts;
  };
  const Resolution start = withRoots({dependency("a", "1"), dependency("b", "1"), dependency("c", "1")});
  EXPECT_EQ(names(start.missingFromCache()), (std::vector<std::string>{"a", "b", "c"}));
  const Resolution withB = start.addToProjectCache0(
      {{keyOf("b"), CachedProject{std::make_shared<NoFiles>(), std::make_shared<const Project>(pom("b", "1"))}}});
  EXPECT_EQ(names(withB.missingFromCache()), (std::vector<std::string>{"a", "c"}));
  const Resolution aFailed = withB.addToErrorCache0({{keyOf("a"), {"not found"}}});
  EXPECT_EQ(names(aFailed.missingFromCache()), (std::vector<std::string>{"c"}));
  const Resolution forgotten = aFailed.copyWithCache(aFailed.rootDependencies(), aFailed.dependencySet(),
                                                     aFailed.conflicts(), Resolution::ErrorCache());
  EXPECT_EQ(names(forgotten.missingFromCache()), (std::vector<std::string>{"a", "c"}));
}

TEST(ResolutionStep, ANonTransitiveRootBringsNothingIn) {
  Script script;
  script.add(pom("a", "1", {compileEntry(dependency("b", "1"))}));
  const Resolution done = script.run(withRoots({dependency("a", "1")->withTransitive(false)}));
  EXPECT_EQ(resolved(done), (std::vector<std::string>{"a:1"}));
  EXPECT_EQ(script.fetched, (std::vector<std::string>{"org:a:1"}));
}

TEST(ResolutionStep, OptionalDependenciesNeedAFilterThatKeepsThem) {
  Script script;
  script.add(pom("a", "1", {compileEntry(dependency("b", "1")->withOptional(true))}));
  script.add(pom("b", "1"));
  EXPECT_EQ(resolved(script.run(withRoots({dependency("a", "1")}))), (std::vector<std::string>{"a:1"}));
  const auto keepAll =
      std::make_shared<const std::function<bool(const Dependency&)>>([](const Dependency&) { return true; });
  EXPECT_EQ(resolved(script.run(withRoots({dependency("a", "1")}).withFilter(keepAll))),
            (std::vector<std::string>{"a:1", "b:1?"}));
}

TEST(ResolutionStep, WhatOnlyAnUnselectedVersionBroughtInIsPruned) {
  // a:1 brings b, which brings c; d brings a:2, which wins the merge and
  // brings nothing, so b and then c lose their last dependent.
  Script script;
  script.add(pom("a", "1", {compileEntry(dependency("b", "1"))}));
  script.add(pom("b", "1", {compileEntry(dependency("c", "1"))}));
  script.add(pom("c", "1"));
  script.add(pom("d", "1", {compileEntry(dependency("a", "2"))}));
  script.add(pom("a", "2"));
  const Resolution done = script.run(withRoots({dependency("a", "1"), dependency("d", "1")}));
  EXPECT_TRUE(done.isDone());
  EXPECT_EQ(resolved(done), (std::vector<std::string>{"a:2", "d:1"}));
}

TEST(ResolutionStep, AddingACachedKeyAgainFailsWithTheAssertion) {
  const Project project = pom("a", "1");
  const ModuleVersion key{module("a"), VersionConstraint::fromVersion(version::Version("1"))};
  const CachedProject cached{std::make_shared<NoFiles>(), std::make_shared<const Project>(project)};
  // A project whose version refers to properties that double at each
  // level, so that completing it stops the expansion.
  Project::Fields growing = project.fields();
  growing.properties = {{"p0", std::string(64, 'x')}};
  for (int level = 1; level <= 25; ++level) {
    const std::string previous = "${p" + std::to_string(level - 1) + "}";
    growing.properties.emplace_back("p" + std::to_string(level), previous + previous);
  }
  growing.version0 = version::Version("${p25}");
  const CachedProject failing{cached.source, std::make_shared<const Project>(Project(std::move(growing)))};
  const auto failureOf = [](const Resolution& state, const std::vector<Resolution::ProjectEntry>& entries) {
    try {
      (void)state.addToProjectCache0(entries);
    } catch (const platform::Failure& failure) {
      return failure.typeName() + ": " + failure.message().value_or("");
    }
    return std::string("no failure");
  };
  // The same key twice in one call is not refused: the later entry stays.
  const CachedProject later{std::make_shared<NoFiles>(), cached.project};
  const Resolution state = Resolution::apply().addToProjectCache0({{key, cached}, {key, later}});
  EXPECT_EQ(state.projectCache0().size(), 1U);
  ASSERT_NE(state.projectCache0().find(key), nullptr);
  EXPECT_EQ(state.projectCache0().find(key)->source, later.source);
  const std::string assertion =
      "java.lang.AssertionError: assertion failed: Projects already added in resolution: "
      "(org:a," +
      key.second.toString() + ")";
  EXPECT_EQ(failureOf(state, {{key, cached}}), assertion);
  // The assertion comes first, also where completing the project would fail.
  EXPECT_EQ(failureOf(Resolution::apply(), {{key, failing}}).rfind("java.lang.IllegalArgumentException: ", 0), 0U);
  EXPECT_EQ(failureOf(state, {{key, failing}}), assertion);
}

TEST(ResolutionStep, ADiamondConflictIsReportedUnderEveryStrategy) {
  Script script;
  script.add(pom("top", "1", {compileEntry(dependency("left", "1")), compileEntry(dependency("right", "1"))}));
  script.add(pom("left", "1", {compileEntry(dependency("bottom", "[1.0,2.0)"))}));
  script.add(pom("right", "1", {compileEntry(dependency("bottom", "[3.0,4.0)"))}));
  script.add(pom("left", "2", {compileEntry(dependency("bottom", "1.5"))}));
  script.add(pom("bottom", "1.5"));
  script.add(pom("bottom", "3.5"));
  for (const auto strategy : {version::ConstraintReconciliation::Default, version::ConstraintReconciliation::SemVer,
                              version::ConstraintReconciliation::Strict}) {
    SCOPED_TRACE(std::string(strategy.toString()));
    const auto reconciliation =
        std::make_shared<const std::function<version::ConstraintReconciliation(const std::shared_ptr<const Module>&)>>(
            [strategy](const std::shared_ptr<const Module>&) { return strategy; });
    script.fetched.clear();
    const Resolution done = script.run(withRoots({dependency("top", "1")}).withReconciliation0(reconciliation));
    // The versions in conflict become members, so they are fetched too.
    EXPECT_EQ(script.fetched, (std::vector<std::string>{"org:top:1", "org:left:1", "org:right:1",
                                                        "org:bottom:[1.0,2.0)", "org:bottom:[3.0,4.0)"}));
    std::vector<std::string> conflicting;
    done.conflicts().forEach([&](const auto& d) { conflicting.push_back(d->versionConstraint().asString()); });
    std::sort(conflicting.begin(), conflicting.end());
    EXPECT_EQ(conflicting, (std::vector<std::string>{"[1.0,2.0)", "[3.0,4.0)"}));
    EXPECT_FALSE(done.reconciledVersions().contains(module("bottom")));
    // The module in conflict has no reconciled version; the queries treat
    // it as not fetched instead of failing.
    EXPECT_EQ(done.configsOf(*dependency("bottom", "1.5")), ConfigurationSet{});
    EXPECT_NO_THROW((void)done.orderedDependencies0(false, true));

    // The same diamond with compatible sides keeps the higher version.
    Script compatible;
    compatible.add(pom("top", "1", {compileEntry(dependency("left", "2")), compileEntry(dependency("bottom", "1.0"))}));
    compatible.add(pom("left", "2", {compileEntry(dependency("bottom", "1.5"))}));
    compatible.add(pom("bottom", "1.0"));
    compatible.add(pom("bottom", "1.5"));
    const Resolution merged = compatible.run(withRoots({dependency("top", "1")}).withReconciliation0(reconciliation));
    EXPECT_TRUE(merged.isDone());
    EXPECT_TRUE(merged.conflicts().empty());
    EXPECT_EQ(merged.reconciledVersions().at(module("bottom")).asString(), "1.5");
  }
}

// A state reuses what the states it stepped from derived; a state of the
// same fields that derives everything afresh must see the same.
void expectAsFresh(const Resolution& state) {
  const Resolution fresh(state.fields());
  EXPECT_EQ(state.missingFromCache(), fresh.missingFromCache());
  EXPECT_EQ(state.transitiveDependencies(), fresh.transitiveDependencies());
  EXPECT_EQ(state.nextDependenciesAndConflicts().merged, fresh.nextDependenciesAndConflicts().merged);
  EXPECT_EQ(state.nextDependenciesAndConflicts().conflicts, fresh.nextDependenciesAndConflicts().conflicts);
  EXPECT_EQ(state.reconciledVersions(), fresh.reconciledVersions());
  EXPECT_EQ(state.newDependencies(), fresh.newDependencies());
  EXPECT_EQ(state.remainingDependencies(), fresh.remainingDependencies());
  EXPECT_EQ(state.isDone(), fresh.isDone());
}

// Runs the script's resolution of `roots`, answering `perRound` missing
// keys at a time so that states also step with keys still missing, and
// checks every state against a fresh one. The final state: done, or one
// that misses nothing yet steps on (an oscillation), or the first failure.
Resolution stepComparingWithFresh(Script& script, const std::vector<std::shared_ptr<const Dependency>>& roots,
                                  std::size_t perRound) {
  Resolution state = withRoots(roots);
  for (int round = 0; round < 200 && !state.isDone(); ++round) {
    for (int step = 0; step < 50; ++step) {
      expectAsFresh(state);
      if (::testing::Test::HasFailure()) return state;
      if (!state.missingFromCache().empty() || state.isDone()) break;
      state = state.nextNoMissingUnsafe();
    }
    std::vector<ModuleVersion> keys = state.missingFromCache();
    if (keys.empty()) return state;
    if (keys.size() > perRound) keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(perRound), keys.end());
    state = script.answer(state, keys);
  }
  return state;
}

// Diamonds, a version raised after what the lower one brought in was
// followed, a conflict, a failed fetch and a cycle.
TEST(ResolutionStep, SteppedStatesDeriveWhatFreshStatesDeriveOnAHandBuiltGraph) {
  Script script;
  script.add(pom("a", "1",
                 {compileEntry(dependency("b", "1")), compileEntry(dependency("c", "1")),
                  compileEntry(dependency("g", "[1,2)"))}));
  script.add(pom("b", "1", {compileEntry(dependency("d", "1"))}));
  script.add(pom("c", "1", {compileEntry(dependency("d", "2")), compileEntry(dependency("x", "1"))}));
  script.add(pom("d", "1", {compileEntry(dependency("f", "1"))}));
  script.add(pom("d", "2", {compileEntry(dependency("e", "1"))}));
  script.add(pom("e", "1", {compileEntry(dependency("r", "2"))}));
  script.add(pom("f", "1"));
  script.add(pom("h", "1", {compileEntry(dependency("g", "[3,4)"))}));
  script.add(pom("p", "1", {compileEntry(dependency("q", "1"))}));
  script.add(pom("q", "1", {compileEntry(dependency("p", "1")), compileEntry(dependency("r", "1"))}));
  script.add(pom("r", "1", {compileEntry(dependency("t", "1"))}));
  script.add(pom("r", "2"));
  script.add(pom("t", "1"));
  for (const std::size_t perRound : {1, 2, 100}) {
    SCOPED_TRACE(perRound);
    const Resolution state =
        stepComparingWithFresh(script, {dependency("a", "1"), dependency("h", "1"), dependency("p", "1")}, perRound);
    EXPECT_TRUE(state.isDone());
    EXPECT_EQ(resolved(state), (std::vector<std::string>{"a:1", "b:1", "c:1", "d:2", "e:1", "g:[1,2)", "g:[3,4)", "h:1",
                                                         "p:1", "q:1", "r:2", "x:1"}));
  }
}

// A random repository: modules in one to three versions whose dependencies
// go mostly to later modules (a few back, making cycles), with fixed
// versions, ranges, versions from properties or from management, other
// scopes, optional ones and exclusions; parents below a grandparent,
// with properties and managed versions; BOMs imported; profiles active by
// default; and versions that are not there.
struct RandomRepository {
  Script script;
  std::vector<std::shared_ptr<const Dependency>> roots;
};

RandomRepository randomRepository(unsigned seed) {
  std::mt19937 random(seed);
  const auto pick = [&](int count) { return static_cast<int>(random() % static_cast<unsigned>(count)); };
  const auto chance = [&](int percent) { return pick(100) < percent; };
  const int modules = 4 + pick(9);
  const auto name = [](int index) { return "m" + std::to_string(index); };
  const auto version = [&] { return std::to_string(1 + pick(3)); };
  RandomRepository repository;
  Script& script = repository.script;
  const auto withParent = [](Project project, const std::string& parent) {
    Project::Fields fields = project.fields();
    fields.parent0 = Project::Parent{module(parent), version::Version("1")};
    return Project(std::move(fields));
  };
  const auto managed = [&](int count) {
    std::vector<Project::Entry> entries;
    for (int each = 0; each < count; ++each)
      entries.push_back(compileEntry(dependency(name(pick(modules)), version())));
    return entries;
  };

  script.add(pom("grand", "1").withProperties({{"v.common", version()}}));
  for (int parent = 0; parent < 2; ++parent) {
    std::vector<Project::Property> properties = {{"v.own", version()}};
    if (chance(50)) properties.emplace_back("v.common", version());
    script.add(withParent(pom("parent" + std::to_string(parent), "1")
                              .withProperties(std::move(properties))
                              .withDependencyManagement0(managed(pick(3))),
                          "grand"));
  }
  for (int bom = 0; bom < 2; ++bom) {
    script.add(pom("bom" + std::to_string(bom), "1").withDependencyManagement0(managed(1 + pick(3))));
  }

  const auto declared = [&](int from) {
    const int to = chance(85) && from + 1 < modules ? from + 1 + pick(modules - from - 1) : pick(modules);
    static const char* const kVersions[] = {"1", "2", "3", "[1,3)", "[2,)", "${v.common}", "${v.own}", ""};
    auto declared = dependency(name(to), kVersions[pick(8)]);
    if (chance(15)) declared = declared->withOptional(true);
    if (chance(15)) {
      declared = declared->withMinimizedExclusions(
          MinimizedExclusions::apply({{Organization("org"), ModuleName(name(pick(modules)))}}));
    }
    static const Configuration* const kScopes[] = {&Configuration::compile, &Configuration::runtime,
                                                   &Configuration::test, &Configuration::provided};
    const Configuration& scope = chance(70) ? Configuration::compile : *kScopes[pick(4)];
    return Project::Entry{Variant::Configuration{scope}, std::move(declared)};
  };
  for (int index = 0; index < modules; ++index) {
    const int versions = 1 + pick(3);
    for (int each = 1; each <= versions; ++each) {
      std::vector<Project::Entry> dependencies;
      for (int count = pick(4); count > 0; --count) dependencies.push_back(declared(index));
      Project project = pom(name(index), std::to_string(each), std::move(dependencies));
      std::vector<Project::Entry> management;
      if (chance(20)) {
        management.push_back(
            {Variant::Configuration{Configuration::import}, dependency("bom" + std::to_string(pick(2)), "1")});
      }
      if (chance(20)) management.push_back(compileEntry(dependency(name(pick(modules)), version())));
      project = project.withDependencyManagement0(std::move(management));
      if (chance(20)) {
        Project::Fields fields = project.fields();
        fields.profiles.push_back(Profile{"extra",
                                          true,
                                          Activation::empty(),
                                          {{Configuration::compile, dependency(name(pick(modules)), version())}},
                                          {},
                                          {{"v.own", version()}}});
        project = Project(std::move(fields));
      }
      if (chance(50)) project = withParent(std::move(project), "parent" + std::to_string(pick(2)));
      script.add(project);
    }
  }
  for (int count = 1 + pick(3); count > 0; --count)
    repository.roots.push_back(dependency(name(pick(modules)), version()));
  return repository;
}

// Random repositories, each resolved answering one key, two keys and all
// keys at a time: every stepped state derives what a fresh state of its
// fields derives. Some of them oscillate between states that drop and
// bring back each other's dependencies; most come to a fix point.
TEST(ResolutionStep, SteppedStatesDeriveWhatFreshStatesDerive) {
  int done = 0;
  for (unsigned seed = 1; seed <= 300; ++seed) {
    for (const std::size_t perRound : {1, 2, 1000}) {
      RandomRepository repository = randomRepository(seed);
      SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(perRound) + " keys a round");
      const Resolution state = stepComparingWithFresh(repository.script, repository.roots, perRound);
      if (HasFailure()) return;
      if (state.isDone()) ++done;
    }
  }
  // About seven in eight do with this seed range; far fewer would mean the
  // repositories no longer make whole resolutions to compare.
  EXPECT_GT(done, 3 * 300 * 3 / 4);
}

// A state takes over the graph of the state before it when nothing else
// holds that graph; a state still held keeps answering from its own, also
// for what it derives from the graph only after the next states took theirs.
TEST(ResolutionStep, AHeldStateKeepsItsGraphWhenTheNextStatesTakeTheirs) {
  Script script;
  script.add(pom("a", "1", {compileEntry(dependency("b", "1")), compileEntry(dependency("c", "1"))}));
  script.add(pom("b", "1", {compileEntry(dependency("d", "1"))}));
  script.add(pom("c", "1", {compileEntry(dependency("d", "2"))}));
  script.add(pom("d", "1", {compileEntry(dependency("e", "1"))}));
  script.add(pom("d", "2"));
  script.add(pom("e", "1"));
  std::vector<Resolution> held;
  Resolution state = withRoots({dependency("a", "1")});
  for (int round = 0; round < 20 && !state.isDone(); ++round) {
    for (int step = 0; step < 20 && state.missingFromCache().empty() && !state.isDone(); ++step) {
      held.push_back(state);
      state = state.nextNoMissingUnsafe();
    }
    held.push_back(state);
    // One key at a time, so that every fetch makes a state that extends
    // the graph before.
    std::vector<ModuleVersion> keys = state.missingFromCache();
    if (keys.size() > 1) keys.erase(keys.begin() + 1, keys.end());
    state = script.answer(state, keys);
  }
  ASSERT_TRUE(state.isDone());
  EXPECT_EQ(resolved(state), (std::vector<std::string>{"a:1", "b:1", "c:1", "d:2"}));
  ASSERT_GT(held.size(), 4U);
  for (const Resolution& each : held) {
    const Resolution fresh(each.fields());
    EXPECT_EQ(each.remainingDependencies(), fresh.remainingDependencies());
    EXPECT_EQ(each.newDependencies(), fresh.newDependencies());
  }
}

}  // namespace
}  // namespace dirizada::core
