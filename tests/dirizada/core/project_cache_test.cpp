#include "dirizada/core/project_cache.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "support/memory_repository.h"

namespace dirizada::core {
namespace {

using testing_support::module;
using testing_support::pom;
using version::VersionConstraint;

// Each call makes a constraint of its own, so keys compare by content.
ModuleVersion key(const std::string& name, const std::string& version = "1") {
  return {module(name), VersionConstraint::apply(version)};
}

CachedProject cached(const std::string& name, const std::string& version = "1") {
  static const auto source = std::make_shared<testing_support::MemoryRepository>("memory");
  return CachedProject{source, std::make_shared<const Project>(pom(name, version))};
}

std::shared_ptr<const ProjectCache::Entries> entries(ProjectCache::Entries given) {
  return std::make_shared<const ProjectCache::Entries>(std::move(given));
}

std::string versionOf(const CachedProject* found) { return found->project->version0().repr(); }

TEST(ProjectCache, FindsByAnEqualKeyInEitherFormAndALaterEntryWins) {
  const ProjectCache empty;
  EXPECT_EQ(empty.find(key("a")), nullptr);

  const ProjectCache cache = empty.setAll(entries({{key("a"), cached("a")}, {key("b", "2"), cached("b", "2")}}));
  EXPECT_EQ(cache.size(), 2U);
  ASSERT_TRUE(cache.contains(key("a")));
  const ModuleVersion b = key("b", "2");
  ASSERT_NE(cache.find(ModuleVersionRef::of(b)), nullptr);
  EXPECT_EQ(versionOf(cache.find(ModuleVersionRef::of(b))), "2");
  EXPECT_FALSE(cache.contains(key("b")));
  EXPECT_FALSE(cache.contains(key("c")));
  EXPECT_TRUE(empty.empty());  // the cache it came from is unchanged

  const ProjectCache replaced = cache.setAll(entries({{key("a"), cached("a", "3")}, {key("a"), cached("a", "4")}}));
  EXPECT_EQ(replaced.size(), 2U);
  EXPECT_EQ(versionOf(replaced.find(key("a"))), "4");
  EXPECT_EQ(versionOf(cache.find(key("a"))), "1");
}

// An update that changes nothing gives back the very cache: the fix point
// compares states, and an unchanged state stops it.
TEST(ProjectCache, AnUpdateThatChangesNothingGivesTheSameCache) {
  const CachedProject a = cached("a");
  const ProjectCache cache = ProjectCache().setAll(entries({{key("a"), a}}));
  EXPECT_TRUE(cache.setAll(nullptr).sameInstance(cache));
  EXPECT_TRUE(cache.setAll(entries({})).sameInstance(cache));
  EXPECT_TRUE(cache.setAll(entries({{key("a"), a}})).sameInstance(cache));
  // An equal project under an equal key is no change either.
  EXPECT_TRUE(cache.setAll(entries({{key("a"), cached("a")}})).sameInstance(cache));
  EXPECT_FALSE(cache.setAll(entries({{key("b"), cached("b")}})).sameInstance(cache));
}

TEST(ProjectCache, CachesAreEqualByKeyAndProjectContentAndVisitEveryEntryOnce) {
  const ProjectCache first = ProjectCache().setAll(entries({{key("a"), cached("a")}, {key("b"), cached("b")}}));
  const ProjectCache second =
      ProjectCache().setAll(entries({{key("b"), cached("b")}})).setAll(entries({{key("a"), cached("a")}}));
  EXPECT_FALSE(first.sameInstance(second));
  EXPECT_EQ(first, second);
  EXPECT_NE(first, ProjectCache().setAll(entries({{key("a"), cached("a", "2")}, {key("b"), cached("b")}})));
  EXPECT_NE(first, ProjectCache().setAll(entries({{key("a"), cached("a")}, {key("b", "2"), cached("b")}})));
  EXPECT_NE(first, ProjectCache().setAll(entries({{key("a"), cached("a")}})));

  std::map<std::string, std::string> visited;
  second.forEach([&](const ModuleVersion& at, const CachedProject& project) {
    EXPECT_TRUE(visited.emplace(at.first->name().value(), project.project->module()->name().value()).second);
  });
  EXPECT_EQ(visited, (std::map<std::string, std::string>{{"a", "a"}, {"b", "b"}}));
}

// The map holds addresses: the caches alone must keep the keys and projects
// alive once the caller's entries are gone, and let them go with the last
// cache made from the update that added them.
TEST(ProjectCache, KeepsItsProjectsAliveAsLongAsACacheHoldsThem) {
  std::weak_ptr<const Project> first;
  ProjectCache older;
  ProjectCache newer;
  {
    const CachedProject a = cached("a");
    first = a.project;
    older = ProjectCache().setAll(entries({{key("a"), a}}));
    newer = older.setAll(entries({{key("b"), cached("b")}}));
  }
  ASSERT_FALSE(first.expired());
  EXPECT_EQ(newer.find(key("a"))->project, first.lock());

  older = ProjectCache();
  EXPECT_FALSE(first.expired());  // the newer cache holds the older one's handles too
  newer = ProjectCache();
  EXPECT_TRUE(first.expired());
}

}  // namespace
}  // namespace dirizada::core
