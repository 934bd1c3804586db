// Small Maven repositories of POMs written by each test and resolved through
// a file: URL, as any local repository is: relocations to another version of
// the same module, a child's redeclaration of a parent's dependency, parents
// in a cycle, and the paths a conflict report draws.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "dirizada/error/resolution_error.h"
#include "dirizada/fetch.h"
#include "dirizada/graph/conflict.h"
#include "dirizada/maven/maven_repository.h"
#include "dirizada/resolve.h"
#include "platform/file_uri.h"
#include "support/maven_layout.h"
#include "support/temp_dir.h"

namespace dirizada {
namespace {

struct Coordinates {
  std::string organization, name, version;
};

Coordinates coordinatesOf(const std::string& text) {
  const auto first = text.find(':');
  const auto second = text.find(':', first + 1);
  return {text.substr(0, first), text.substr(first + 1, second - first - 1), text.substr(second + 1)};
}

/// A <dependency> element on "org:name:version", `extra` inside it.
std::string dependency(const std::string& coordinates, const std::string& extra = "") {
  const Coordinates c = coordinatesOf(coordinates);
  return "<dependency><groupId>" + c.organization + "</groupId><artifactId>" + c.name + "</artifactId><version>" +
         c.version + "</version>" + extra + "</dependency>";
}

std::string dependencies(const std::vector<std::string>& elements) {
  std::string text = "<dependencies>";
  for (const std::string& element : elements) text += element;
  return text + "</dependencies>";
}

std::string relocation(const std::string& elements) {
  return "<distributionManagement><relocation>" + elements + "</relocation></distributionManagement>";
}

std::string parent(const std::string& coordinates) {
  const Coordinates c = coordinatesOf(coordinates);
  return "<parent><groupId>" + c.organization + "</groupId><artifactId>" + c.name + "</artifactId><version>" +
         c.version + "</version></parent>";
}

using Poms = std::vector<std::pair<std::string, std::string>>;
using Outcome = util::Either<Resolve::ErrorPtr, core::Resolution>;

class PomRepositoryResolveTest : public ::testing::Test {
 protected:
  void write(const Poms& poms) const {
    for (const auto& [coordinates, elements] : poms) {
      const Coordinates c = coordinatesOf(coordinates);
      testing_support::writePom(repository_, c.organization, c.name, c.version, elements);
    }
  }
  Outcome resolve(const std::vector<std::string>& roots) const {
    std::vector<Resolve::DependencyPtr> dependencies;
    for (const std::string& root : roots) {
      const Coordinates c = coordinatesOf(root);
      dependencies.push_back(
          core::Dependency::apply({core::Module::apply(core::Organization(c.organization), core::ModuleName(c.name)),
                                   version::VersionConstraint::apply(c.version)}));
    }
    return ResolveTaskOps(
               Resolve::apply(cache::FileCache::apply(cache_.path()))
                   .withDependencies(std::move(dependencies))
                   .withRepositories({maven::MavenRepository::apply(platform::fileUriOfPath(repository_.string()))}))
        .either(platform::ExecutionContext::global());
  }
  /// The text of each error the resolution ends with, sorted; none when it succeeds.
  std::vector<std::string> errorTexts(const std::vector<std::string>& roots) const {
    const Outcome outcome = resolve(roots);
    std::vector<std::string> texts;
    if (outcome.isRight()) return texts;
    std::vector<std::shared_ptr<const error::ResolutionError::Simple>> errors;
    if (const auto* several = dynamic_cast<const error::ResolutionError::Several*>(outcome.left().get())) {
      errors.push_back(several->head());
      errors.insert(errors.end(), several->tail().begin(), several->tail().end());
    } else if (auto simple = std::dynamic_pointer_cast<const error::ResolutionError::Simple>(outcome.left())) {
      errors.push_back(std::move(simple));
    }
    for (const auto& error : errors) texts.push_back(error->message().value_or(error->typeName()));
    std::sort(texts.begin(), texts.end());
    return texts;
  }
  /// "org:name:version" of each module, with its retained version, sorted.
  static std::vector<std::string> modulesOf(const core::Resolution& resolution) {
    std::vector<std::string> modules;
    for (const auto& [module, version] : resolution.retainedVersions())
      modules.push_back(module->organization().value() + ":" + module->name().value() + ":" + version.repr());
    std::sort(modules.begin(), modules.end());
    return modules;
  }

  /// Where `write` writes and `resolve` reads from next: a directory of
  /// its own, so that a case sees no other case's files.
  void useFreshRepository() { repository_ = work_ / ("repository-" + std::to_string(++repositories_)); }

  testing_support::TempDir work_;
  std::size_t repositories_ = 0;
  std::filesystem::path repository_ = work_ / "repository";
  testing_support::TempDir cache_;
};

TEST_F(PomRepositoryResolveTest, AVersionRelocationStandsForItsTarget) {
  const std::string toVersion2 = relocation("<version>2</version>");
  struct Case {
    const char* name;
    Poms poms;
    std::vector<std::string> roots;
    std::vector<std::string> modules;
  };
  const std::vector<Case> cases = {
      // Highest wins would pick 2, after which 1's relocation is no longer
      // reached and the next step goes back to 1.
      {"to a higher version",
       {{"t:a:1", toVersion2}, {"t:a:2", dependencies({dependency("t:b:1")})}, {"t:b:1", ""}},
       {"t:a:1"},
       {"t:a:2", "t:b:1"}},
      {"to a higher version, through a dependent",
       {{"t:app:1", dependencies({dependency("t:a:1")})},
        {"t:a:1", toVersion2},
        {"t:a:2", dependencies({dependency("t:b:1")})},
        {"t:b:1", ""}},
       {"t:app:1"},
       {"t:a:2", "t:app:1", "t:b:1"}},
      // Highest wins keeps 1.5.5, whose only dependency is the relocation.
      {"to a lower version",
       {{"t:a:1.5.5", relocation("<version>debian</version>")},
        {"t:a:debian", dependencies({dependency("t:b:1")})},
        {"t:b:1", ""}},
       {"t:a:1.5.5"},
       {"t:a:debian", "t:b:1"}},
      {"the target wanted too",
       {{"t:app:1", dependencies({dependency("t:a:2")})},
        {"t:a:1", toVersion2},
        {"t:a:2", dependencies({dependency("t:b:1")})},
        {"t:b:1", ""}},
       {"t:a:1", "t:app:1"},
       {"t:a:2", "t:app:1", "t:b:1"}},
      {"along a chain",
       {{"t:a:1", toVersion2},
        {"t:a:2", relocation("<version>3</version>")},
        {"t:a:3", dependencies({dependency("t:b:1")})},
        {"t:b:1", ""}},
       {"t:a:1"},
       {"t:a:3", "t:b:1"}},
      // A relocation to another module stays a dependency on it.
      {"to another module",
       {{"t:old:1", relocation("<groupId>u</groupId><artifactId>new</artifactId>")},
        {"u:new:1", dependencies({dependency("t:b:1")})},
        {"t:b:1", ""}},
       {"t:old:1"},
       {"t:b:1", "t:old:1", "u:new:1"}},
  };
  for (const Case& testCase : cases) {
    useFreshRepository();
    write(testCase.poms);
    const Outcome outcome = resolve(testCase.roots);
    ASSERT_TRUE(outcome.isRight()) << testCase.name << ": " << outcome.left()->toString();
    EXPECT_EQ(modulesOf(outcome.right()), testCase.modules) << testCase.name;
  }
}

// The files fetched for the relocating version are its target's.
TEST_F(PomRepositoryResolveTest, AVersionRelocationFetchesItsTargetsFiles) {
  write({{"t:a:1", relocation("<version>2</version>")}});
  const std::filesystem::path jar = work_.write("a.jar", "a jar");
  testing_support::publishMavenModule(repository_, "t", "a", "2", jar);
  const auto result =
      Fetch::apply(cache::FileCache::apply(cache_.path()))
          .withDependencies(
              {core::Dependency::apply({core::Module::apply(core::Organization("t"), core::ModuleName("a")),
                                        version::VersionConstraint::apply("1")})})
          .withRepositories({maven::MavenRepository::apply(platform::fileUriOfPath(repository_.string()))})
          .ioResult()
          .unsafeRun(platform::ExecutionContext::global());
  EXPECT_EQ(result.files(), std::vector<std::filesystem::path>{repository_ / "t/a/2/a-2.jar"});
}

// The target's failure is the relocating project's too.
TEST_F(PomRepositoryResolveTest, AVersionRelocationFailsWithItsTarget) {
  const std::string cycle = "Parents, imported BOMs or relocations form a cycle: ";
  struct Case {
    const char* name;
    Poms poms;
    std::vector<std::string> errors;
  };
  const std::vector<Case> cases = {
      {"a missing target",
       {{"t:a:1", relocation("<version>2</version>")}},
       {"Error downloading t:a:1\n  not found: REPOSITORY/t/a/2/a-2.pom",
        "Error downloading t:a:2\n  not found: REPOSITORY/t/a/2/a-2.pom"}},
      {"a cycle",
       {{"t:a:1", relocation("<version>2</version>")}, {"t:a:2", relocation("<version>1</version>")}},
       {"Error downloading t:a:1\n  " + cycle + "t:a:1 -> t:a:2 -> t:a:1",
        "Error downloading t:a:2\n  " + cycle + "t:a:2 -> t:a:1 -> t:a:2"}},
  };
  for (const Case& testCase : cases) {
    useFreshRepository();
    write(testCase.poms);
    std::vector<std::string> expected = testCase.errors;
    for (std::string& error : expected) {
      // The path the message names ends it, in the system's own form.
      if (const auto at = error.find("REPOSITORY/"); at != std::string::npos)
        error.replace(at, std::string::npos, (repository_ / error.substr(at + 11)).make_preferred().string());
    }
    EXPECT_EQ(errorTexts({"t:a:1"}), expected) << testCase.name;
  }
}

// The parent declares b and d in scope compile, the grandparent e; the
// child makes b provided and the parent makes e test. A dependency of
// another key (here a classifier) is a declaration of its own.
TEST_F(PomRepositoryResolveTest, AChildsDeclarationReplacesItsParentsOfTheSameKey) {
  write({
      {"t:grand:1", "<packaging>pom</packaging>" + dependencies({dependency("t:e:1")})},
      {"t:parent:1",
       parent("t:grand:1") + "<packaging>pom</packaging>" +
           dependencies({dependency("t:b:1"), dependency("t:d:1"), dependency("t:e:1", "<scope>test</scope>")})},
      {"t:child:1",
       parent("t:parent:1") + dependencies({dependency("t:b:1", "<scope>provided</scope>"),
                                            dependency("t:d:1", "<classifier>tests</classifier><scope>test</scope>")})},
      {"t:b:1", ""},
      {"t:d:1", ""},
      {"t:e:1", ""},
  });
  const Outcome outcome = resolve({"t:child:1"});
  ASSERT_TRUE(outcome.isRight()) << outcome.left()->toString();
  EXPECT_EQ(modulesOf(outcome.right()), (std::vector<std::string>{"t:child:1", "t:d:1"}));
}

// Parents q1 and q2 name each other: whether or not the fetch that brings
// one also brings the other, every project on the way fails alike.
TEST_F(PomRepositoryResolveTest, ParentsInACycleFailWhateverElseIsResolved) {
  write({
      {"t:q1:1", parent("t:q2:1") + "<packaging>pom</packaging>"},
      {"t:q2:1", parent("t:q1:1") + "<packaging>pom</packaging>"},
      {"t:c1:1", parent("t:q1:1")},
      {"t:c2:1", parent("t:q2:1")},
  });
  const std::string cycle = "Parents, imported BOMs or relocations form a cycle: ";
  const std::string c1 = "Error downloading t:c1:1\n  " + cycle + "t:c1:1 -> t:q1:1 -> t:q2:1 -> t:q1:1";
  const std::string c2 = "Error downloading t:c2:1\n  " + cycle + "t:c2:1 -> t:q2:1 -> t:q1:1 -> t:q2:1";
  const std::string q1 = "Error downloading t:q1:1\n  " + cycle + "t:q1:1 -> t:q2:1 -> t:q1:1";
  const std::string q2 = "Error downloading t:q2:1\n  " + cycle + "t:q2:1 -> t:q1:1 -> t:q2:1";
  EXPECT_EQ(errorTexts({"t:c1:1"}), (std::vector<std::string>{c1, q1, q2}));
  EXPECT_EQ(errorTexts({"t:c1:1", "t:c2:1"}), (std::vector<std::string>{c1, c2, q1, q2}));
}

// app wants x [1.0] itself and, through b, x [2.0]; in the end x 1.0,
// retained at 2.0.
TEST_F(PomRepositoryResolveTest, ConflictPathsEndAtTheirRootOnce) {
  write({
      {"t:app:1.0", dependencies({dependency("t:b:1.0"), dependency("t:x:1.0")})},
      {"t:b:1.0", dependencies({dependency("t:x:2.0")})},
      {"t:x:1.0", ""},
      {"t:x:2.0", ""},
      {"t:end:1.0", dependencies({dependency("t:b:1.0")})},
  });
  const Outcome evicted = resolve({"t:end:1.0", "t:app:1.0"});
  ASSERT_TRUE(evicted.isRight()) << evicted.left()->toString();
  std::vector<std::string> reports;
  for (const auto& conflicted : graph::Conflict::conflicted(evicted.right(), false, false))
    reports.push_back(conflicted.repr(util::Print::Colors::plain()));
  EXPECT_EQ(reports, std::vector<std::string>{"\nt:x:2.0 (1.0 wanted)\n└─ t:app:1.0 wants t:x:1.0"});

  useFreshRepository();
  write({
      {"t:app:1.0", dependencies({dependency("t:b:1.0"), dependency("t:x:[1.0]")})},
      {"t:b:1.0", dependencies({dependency("t:x:[2.0]")})},
      {"t:x:1.0", ""},
      {"t:x:2.0", ""},
  });
  const Outcome outcome = resolve({"t:app:1.0"});
  ASSERT_TRUE(outcome.isLeft());
  const auto& resolution = outcome.left()->resolution();
  EXPECT_EQ(
      error::ResolutionError::conflictingDependenciesErrorMessage(
          resolution, error::ResolutionError::ConflictingDependencies::defaultRender(), util::Print::Colors::plain()),
      "Conflicting dependencies:\n"
      "t:x:[1.0] or [2.0] wanted by\n"
      "\n"
      "  t:app:1.0 wants [1.0]\n"
      "\n"
      "  t:b:1.0 wants [2.0]\n"
      "  └─ t:app:1.0\n"
      "\n");
}

}  // namespace
}  // namespace dirizada
