/*
 * Checks the walk from a project up through its parents, both as a lazy chain and collected at
 * once, and the choice of active profiles. The parent tests fill a map of projects, hand the walk
 * a lookup over it and compare the ancestors found and the keys asked for. The order of that log
 * tells a deferred lookup from an early one. The profile tests use no lookup and pass properties
 * and user choices straight in.
 */
#include "dirizada/core/resolution_parents.h"

#include <gtest/gtest.h>

#include <string>

#include "dirizada/core/module.h"

namespace dirizada::core {
namespace {

using version::Version;
using version::VersionConstraint;

std::shared_ptr<const Module> module(std::string name) {
  return Module::apply(Organization("org"), ModuleName(std::move(name)));
}

// Projects and parent references carry version 1, so the map can be keyed by name alone and a
// parent b is logged as b:1.
Project project(std::string name, std::optional<std::string> parent = std::nullopt) {
  Project::Fields fields;
  fields.module = module(std::move(name));
  fields.version0 = Version("1");
  if (parent) fields.parent0 = Project::Parent{module(*parent), Version("1")};
  return Project(std::move(fields));
}

// Answers from a fixed set of projects and records every lookup.
struct Cache {
  std::map<std::string, Project> projects;
  std::vector<std::string> asked;

  // The returned function keeps a pointer to this object, so the cache must outlive it and any
  // chain that may still call it. A missing name is logged before null is returned, so failed
  // lookups count too.
  ProjectLookup lookup() {
    return
        [this](const std::shared_ptr<const Module>& m, const VersionConstraint& v) -> std::shared_ptr<const Project> {
          asked.push_back(m->name().value() + ":" + v.asString());
          const auto found = projects.find(m->name().value());
          return found == projects.end() ? nullptr : std::make_shared<const Project>(found->second);
        };
  }
};

std::vector<std::string> names(const std::vector<std::shared_ptr<const Project>>& projects) {
  std::vector<std::string> texts;
  for (const auto& p : projects) texts.push_back(p->module()->name().value());
  return texts;
}

TEST(Parents, LooksUpEachAncestorOnlyWhenReached) {
  Cache cache{{{"b", project("b", "c")}, {"c", project("c")}}, {}};
  const auto chain = parents(project("a", "b"), cache.lookup());
  // Building the chain already fetches the first ancestor; c waits until the tail is taken.
  EXPECT_EQ(cache.asked, (std::vector<std::string>{"b:1"}));
  ASSERT_FALSE(chain->isEmpty());
  EXPECT_EQ(chain->head().module(), module("b"));
  const auto& rest = chain->tail();
  EXPECT_EQ(cache.asked, (std::vector<std::string>{"b:1", "c:1"}));
  // A tail is worked out once and kept: the second call gives the same object, and the full walk
  // below adds nothing to the log.
  EXPECT_EQ(rest.get(), chain->tail().get());
  EXPECT_EQ(names(chain->toVector()), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(cache.asked.size(), 2u);
}

TEST(Parents, EndsWithoutParentAtAMissingParentAndAtACycle) {
  Cache cache{{{"c", project("c")}, {"x", project("x", "y")}, {"y", project("y", "x")}}, {}};
  EXPECT_TRUE(parents(project("a"), cache.lookup())->isEmpty());
  EXPECT_TRUE(cache.asked.empty());
  // "b" is not fetched, so its parent "c" is never reached.
  EXPECT_TRUE(parents(project("a", "b"), cache.lookup())->isEmpty());
  // y names x as its parent, but the walk began at x, so it ends after y. Starting from w, the
  // same pair gives x and y and stops when x comes up again.
  EXPECT_EQ(names(parents(project("x", "y"), cache.lookup())->toVector()), (std::vector<std::string>{"y"}));
  EXPECT_EQ(names(parents(project("w", "x"), cache.lookup())->toVector()), (std::vector<std::string>{"x", "y"}));
}

// The walk done at once stops where the chain does, asking the same keys.
TEST(ParentProjects, FindsWhatTheChainReaches) {
  const Cache known{{{"b", project("b", "c")},
                     {"c", project("c")},
                     {"x", project("x", "y")},
                     {"y", project("y", "x")},
                     {"s", project("s", "s")}},
                    {}};
  const struct {
    Project project;
    std::vector<std::string> found;
  } cases[] = {
      {project("a"), {}},         {project("a", "b"), {"b", "c"}}, {project("a", "m"), {}},
      {project("x", "y"), {"y"}}, {project("w", "x"), {"x", "y"}}, {project("t", "s"), {"s"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.project.module()->name().value());
    // Separate copies give both walks an empty log, so the comparison below covers failed lookups
    // and their order as well.
    Cache eager = known;
    Cache linked = known;
    EXPECT_EQ(names(parentProjects(c.project, eager.lookup())), c.found);
    EXPECT_EQ(names(parents(c.project, linked.lookup())->toVector()), c.found);
    EXPECT_EQ(eager.asked, linked.asked);
  }
}

TEST(ProfileIsActive0, UserChoicesThenDefaultThenActivation) {
  // The condition names the property without a value, so debug=1 meets it and a map without the
  // key does not.
  const Activation needsDebug({{"debug", std::nullopt}}, Activation::Os::empty(), std::nullopt);
  const std::map<std::string, std::string> withDebug = {{"debug", "1"}};
  const std::map<std::string, std::string> withoutDebug;
  struct Case {
    const char* name;
    std::optional<bool> activeByDefault;
    Activation activation;
    const std::map<std::string, std::string>* properties;
    UserActivations user;
    bool expected;
  };
  const Case cases[] = {
      {"default without user choices", true, needsDebug, &withoutDebug, std::nullopt, true},
      {"default ignored once the user chooses", true, needsDebug, &withoutDebug,
       std::map<std::string, bool>{{"other", true}}, false},
      {"empty user choices leave the activation", true, needsDebug, &withDebug, std::map<std::string, bool>{}, true},
      {"not by default: the activation decides", false, needsDebug, &withoutDebug, std::nullopt, false},
      {"not by default, activation holds", false, needsDebug, &withDebug, std::nullopt, true},
      {"user switches off", std::nullopt, needsDebug, &withDebug, std::map<std::string, bool>{{"p", false}}, false},
      {"user switches on", std::nullopt, Activation::empty(), &withoutDebug, std::map<std::string, bool>{{"p", true}},
       true},
      {"empty activation never holds", std::nullopt, Activation::empty(), &withDebug, std::nullopt, false},
  };
  for (const auto& c : cases) {
    // The id p ties the profile to the user's map: a choice for p decides directly, while one for
    // another profile turns the default off.
    const Profile profile{"p", c.activeByDefault, c.activation, {}, {}, {}};
    EXPECT_EQ(profileIsActive0(profile, *c.properties, Activation::Os::empty(), std::nullopt, c.user), c.expected)
        << c.name;
  }
}

TEST(Profiles0, KeepsTheActiveOnesInDeclarationOrder) {
  Project::Fields fields = project("a").fields();
  fields.profiles = {Profile{"one", true, Activation::empty(), {}, {}, {}},
                     Profile{"two", std::nullopt, Activation::empty(), {}, {}, {}},
                     Profile{"three", true, Activation::empty(), {}, {}, {}}};
  // With no user choices the defaults count: one and three stay, and two goes because it has
  // neither a default nor an activation that holds.
  const auto active = profiles0(Project(fields), {}, Activation::Os::empty(), std::nullopt, std::nullopt);
  ASSERT_EQ(active.size(), 2u);
  EXPECT_EQ(active[0].id, "one");
  EXPECT_EQ(active[1].id, "three");
}

}  // namespace
}  // namespace dirizada::core
