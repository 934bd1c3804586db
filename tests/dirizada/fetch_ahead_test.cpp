// Looking parents up ahead of the rounds: over the loopback HTTP server, a
// resolution that looks ahead ends exactly as one that does not (modules,
// files, errors, the files asked for, none asked twice), and a chain of
// parents goes on while a round still waits for a slow sibling.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "dirizada/core/resolution_process.h"
#include "dirizada/fetch.h"
#include "dirizada/maven/maven_repository.h"
#include "platform/failure.h"
#include "support/http_test_server.h"
#include "support/maven_layout.h"
#include "support/maven_tree_server.h"
#include "support/temp_dir.h"

namespace dirizada {
namespace {

namespace fs = std::filesystem;

using testing_support::HttpReply;
using testing_support::HttpRequest;
using testing_support::HttpTestServer;
using testing_support::TempDir;

// One cold run over a server of its own: what it ended with, the
// repository's and the cache's locations taken out of every text.
struct ColdRun {
  std::set<std::string> modules;
  std::vector<std::string> files;
  std::string failure;
  /// Each path asked for, with the times it was asked; checksum files
  /// aside, since whether one is asked alongside its file depends on what
  /// the server answered before.
  std::map<std::string, int> asked;
  /// The paths the server does not have.
  std::set<std::string> missing;
};

std::string withoutLocations(std::string text, const std::vector<std::string>& locations) {
  for (const std::string& location : locations) {
    for (std::size_t at; (at = text.find(location)) != std::string::npos;) text.replace(at, location.size(), "<>");
  }
  return text;
}

// The same request with every lookup waiting for the round that needs it.
Fetch lookingNothingAhead(const Fetch& fetch) {
  Resolve::Fields fields = fetch.resolve().fields();
  const std::vector<cache::FileCache::Fetch> fetchs = fields.cache.fetchs();
  const std::vector<Resolve::RepositoryPtr> repositories = fields.repositories;
  fields.transformFetcherOpt = std::make_shared<const std::function<core::FetchFunction(const core::FetchFunction&)>>(
      [repositories, fetchs](const core::FetchFunction&) {
        return core::ResolutionProcess::fetch0(repositories, fetchs.front(), {fetchs.begin() + 1, fetchs.end()},
                                               core::ResolutionProcess::Ahead::nothing);
      });
  return fetch.withResolve(fetch.resolve().withFields(std::move(fields)));
}

Resolve::DependencyPtr dependencyOn(const std::string& coordinates) {
  const std::size_t first = coordinates.find(':');
  const std::size_t second = coordinates.find(':', first + 1);
  return core::Dependency::apply(
      {core::Module::apply(core::Organization(coordinates.substr(0, first)),
                           core::ModuleName(coordinates.substr(first + 1, second - first - 1))),
       version::VersionConstraint::apply(coordinates.substr(second + 1))});
}

ColdRun coldRun(const fs::path& repository, const std::string& root, bool ahead) {
  ColdRun run;
  std::mutex mutex;
  HttpTestServer server([&, tree = testing_support::mavenTreeHandler(repository)](const HttpRequest& request) {
    HttpReply reply = tree(request);
    std::lock_guard lock(mutex);
    if (reply.status == 404) run.missing.insert(request.target);
    return reply;
  });
  TempDir cache;
  const Fetch request = Fetch::apply(cache::FileCache::apply(cache.path()))
                            .withDependencies({dependencyOn(root)})
                            .withRepositories({maven::MavenRepository::apply(server.url(""))});
  const auto outcome = (ahead ? request : lookingNothingAhead(request))
                           .ioResult()
                           .attempt()
                           .unsafeRun(platform::ExecutionContext::global());
  // The server's port is in the cache's paths too.
  const std::vector<std::string> locations{server.url(""), cache.path().string(),
                                           "127.0.0.1%3A" + std::to_string(server.port())};
  if (outcome.isLeft()) {
    run.failure = withoutLocations(platform::fullReport(outcome.left()), locations);
  } else {
    for (const auto& [module, version] : outcome.right().resolution.retainedVersions()) {
      run.modules.insert(module->repr() + ":" + version.repr());
    }
    for (const fs::path& file : outcome.right().files())
      run.files.push_back(withoutLocations(file.string(), locations));
  }
  for (const HttpRequest& seen : server.requests()) {
    if (!seen.target.ends_with(".sha1")) ++run.asked[seen.target];
  }
  return run;
}

enum class Asked {
  /// The same files as the rounds ask for.
  same,
  /// Those and maybe a POM no round asks for (a version that loses to a
  /// higher one met later), never another file.
  maybeAPomMore,
};

// What the run looking ahead ended with.
ColdRun expectSameRuns(const fs::path& repository, const std::string& root, Asked asked = Asked::same) {
  const ColdRun ahead = coldRun(repository, root, true);
  const ColdRun inRounds = coldRun(repository, root, false);
  EXPECT_EQ(ahead.modules, inRounds.modules);
  EXPECT_EQ(ahead.files, inRounds.files);
  EXPECT_EQ(ahead.failure, inRounds.failure);
  const auto targets = [](const ColdRun& run) {
    std::set<std::string> all;
    for (const auto& [target, times] : run.asked) all.insert(target);
    return all;
  };
  if (asked == Asked::same) {
    EXPECT_EQ(targets(ahead), targets(inRounds));
  } else {
    for (const auto& [target, times] : inRounds.asked) EXPECT_TRUE(ahead.asked.contains(target)) << target;
    for (const auto& [target, times] : ahead.asked) {
      EXPECT_TRUE(inRounds.asked.contains(target) || target.ends_with(".pom")) << target;
    }
  }
  // A lookup ahead that fails is made again by the round, which reports
  // its own error.
  for (const auto& [target, times] : ahead.asked) EXPECT_LE(times, ahead.missing.contains(target) ? 2 : 1) << target;
  for (const auto& [target, times] : inRounds.asked) EXPECT_EQ(times, 1) << target;
  return ahead;
}

TEST(FetchAhead, RealGraphsEndAsWithoutIt) {
  const fs::path graphs = fs::path(std::getenv("BROD_TEST_FIXTURES")) / "maven_expectations" / "graphs.txt";
  std::ifstream in(graphs);
  int resolved = 0;
  for (std::string name, coordinates; in >> name >> coordinates;) {
    SCOPED_TRACE(name);
    std::string folder = coordinates.substr(0, coordinates.rfind(':'));
    std::replace(folder.begin(), folder.end(), '.', '/');
    std::replace(folder.begin(), folder.end(), ':', '/');
    if (!fs::is_directory(testing_support::kSystemMavenRepository / folder)) continue;
    expectSameRuns(testing_support::kSystemMavenRepository, coordinates);
    ++resolved;
  }
  if (resolved == 0) GTEST_SKIP() << "none of the graphs of " << graphs << " is installed";
}

std::string parent(const std::string& name) {
  return "<parent><groupId>org.test</groupId><artifactId>" + name + "</artifactId><version>1</version></parent>";
}

// <dependency> elements on org.test modules, each "NAME:VERSION" with any
// further elements after a second ":".
std::string dependencies(const std::string& element, const std::vector<std::string>& named) {
  std::string elements = "<" + element + ">";
  for (const std::string& entry : named) {
    const std::size_t colon = entry.find(':');
    const std::size_t more = entry.find(':', colon + 1);
    elements += "<dependency><groupId>org.test</groupId><artifactId>" + entry.substr(0, colon) +
                "</artifactId><version>" + entry.substr(colon + 1, more - colon - 1) + "</version>" +
                (more == std::string::npos ? "" : entry.substr(more + 1)) + "</dependency>";
  }
  return elements + "</" + element + ">";
}
std::string dependencies(const std::vector<std::string>& named) { return dependencies("dependencies", named); }
std::string managed(const std::vector<std::string>& named) {
  return "<dependencyManagement>" + dependencies(named) + "</dependencyManagement>";
}

std::string pom(const std::string& elements) { return "<packaging>pom</packaging>" + elements; }

void write(const fs::path& repository, const std::string& name, const std::string& elements,
           const std::string& version = "1") {
  testing_support::writePom(repository, "org.test", name, version, pom(elements));
}

// Small repositories where a lookup ahead could change what a round sees.
struct AheadCase {
  const char* name;
  void (*write)(const fs::path& repository);
  bool fails;
  Asked asked;
};

const AheadCase kAheadCases[] = {
    {"AMissingGrandparentFailsAsInRounds",
     [](const fs::path& repository) {
       write(repository, "root", dependencies({"child:1"}));
       write(repository, "child", parent("parent"));
       write(repository, "parent", parent("gone"));
     },
     true, Asked::same},
    {"AMissingDependencyFailsAsInRounds",
     [](const fs::path& repository) {
       write(repository, "root", dependencies({"child:1"}));
       write(repository, "child", dependencies({"gone:1"}));
     },
     true, Asked::same},
    {"AParentThatIsAlsoADependencyIsAskedOnce",
     [](const fs::path& repository) {
       write(repository, "root", dependencies({"child:1", "parent:1"}));
       write(repository, "child", parent("parent"));
       write(repository, "parent", parent("top"));
       write(repository, "top", "");
     },
     false, Asked::same},
    {"ARelocationToAnotherVersionTakesItsTargetsParent",
     [](const fs::path& repository) {
       write(repository, "root", dependencies({"moved:1"}));
       write(repository, "moved",
             parent("unused") +
                 "<distributionManagement><relocation><version>2</version></relocation>"
                 "</distributionManagement>");
       write(repository, "moved", parent("parent"), "2");
       write(repository, "parent", "");
     },
     false, Asked::same},
    {"AParentsManagementChangesTheVersionBelowIt",
     [](const fs::path& repository) {
       write(repository, "root", dependencies({"child:1"}));
       write(repository, "child", parent("parent") + dependencies({"lib:1"}));
       write(repository, "parent", managed({"lib:2"}));
       write(repository, "lib", "");
       write(repository, "lib", "", "2");
     },
     false, Asked::same},
    {"AVersionlessDependencyTakesTheNearestManagedVersion",
     [](const fs::path& repository) {
       write(repository, "root", dependencies({"child:1"}));
       write(repository, "child",
             parent("parent") + managed({"lib:3"}) +
                 "<dependencies><dependency><groupId>org.test</groupId><artifactId>lib</artifactId>"
                 "</dependency></dependencies>");
       write(repository, "parent", managed({"lib:2"}));
       write(repository, "lib", "", "2");
       write(repository, "lib", "", "3");
     },
     false, Asked::same},
    {"AChildsDeclarationReplacesItsParents",
     [](const fs::path& repository) {
       write(repository, "root", dependencies({"child:1"}));
       write(repository, "child", parent("parent") + dependencies({"lib:1:<scope>provided</scope>"}));
       write(repository, "parent", dependencies({"lib:1", "inherited:1"}));
       write(repository, "lib", "");
       write(repository, "inherited", "");
     },
     false, Asked::same},
    {"AnExclusionAboveLeavesADependencyOut",
     [](const fs::path& repository) {
       write(repository, "root",
             dependencies({"a:1:<exclusions><exclusion><groupId>org.test</groupId><artifactId>x</artifactId>"
                           "</exclusion></exclusions>"}));
       write(repository, "a", dependencies({"b:1"}));
       write(repository, "b", dependencies({"x:1"}));
       write(repository, "x", "");
     },
     false, Asked::same},
    {"TestAndOptionalDependenciesAreLeftOut",
     [](const fs::path& repository) {
       write(repository, "root", dependencies({"a:1"}));
       write(repository, "a", dependencies({"t:1:<scope>test</scope>", "o:1:<optional>true</optional>", "b:1"}));
       write(repository, "b", "");
     },
     false, Asked::same},
    {"AVersionThatLosesIsAtMostOnePomMore",
     [](const fs::path& repository) {
       write(repository, "root", dependencies({"a:1", "b:1"}));
       write(repository, "a", dependencies({"c:1"}));
       write(repository, "b", dependencies({"c:2"}));
       write(repository, "c", "");
       write(repository, "c", "", "2");
     },
     false, Asked::maybeAPomMore},
};

class FetchAheadCase : public ::testing::TestWithParam<AheadCase> {};

TEST_P(FetchAheadCase, EndsAsWithoutIt) {
  TempDir repository;
  GetParam().write(repository.path());
  const ColdRun run = expectSameRuns(repository.path(), "org.test:root:1", GetParam().asked);
  EXPECT_EQ(run.failure.empty(), !GetParam().fails) << run.failure;
}

INSTANTIATE_TEST_SUITE_P(Repositories, FetchAheadCase, ::testing::ValuesIn(kAheadCases),
                         [](const ::testing::TestParamInfo<AheadCase>& info) { return std::string(info.param.name); });

// The root's POM names a module that the request's own exclusions leave
// out, which the fetch layer cannot see: a cold resolution may fetch that
// POM ahead for nothing. A resolution that its cache answers whole must not
// ask the server for it, nor for anything else.
TEST(FetchAhead, AResolutionTheCacheAnswersAsksTheServerNothing) {
  TempDir repository;
  write(repository.path(), "root", dependencies({"left-out:1", "kept:1"}));
  write(repository.path(), "left-out", "");
  write(repository.path(), "kept", "");
  HttpTestServer server(testing_support::mavenTreeHandler(repository.path()));
  TempDir cache;
  params::ResolutionParams::Fields fields;
  fields.exclusions = {{core::Organization("org.test"), core::ModuleName("left-out")}};
  const Fetch plain = Fetch::apply(cache::FileCache::apply(cache.path()))
                          .withDependencies({dependencyOn("org.test:root:1")})
                          .withRepositories({maven::MavenRepository::apply(server.url(""))});
  const Fetch request = plain.withResolve(plain.resolve().withResolutionParams(params::ResolutionParams(fields)));
  const auto run = [](const Fetch& fetch) {
    const auto outcome = fetch.resolve().io().attempt().unsafeRun(platform::ExecutionContext::global());
    ASSERT_TRUE(outcome.isRight()) << platform::fullReport(outcome.left());
    EXPECT_EQ(outcome.right().retainedVersions().size(), 2u);
  };
  // What the rounds ask for, and nothing more, goes into the cache.
  run(lookingNothingAhead(request));
  const std::size_t filled = server.requests().size();
  ASSERT_GT(filled, 0u);
  run(request);
  const std::vector<HttpRequest> all = server.requests();
  std::vector<std::string> asked;
  for (auto request = all.begin() + static_cast<std::ptrdiff_t>(filled); request != all.end(); ++request)
    asked.push_back(request->target);
  EXPECT_TRUE(asked.empty()) << ::testing::PrintToString(asked);
}

// The root brings in a module with a chain of parents and a dependency, and
// a sibling whose answer the server holds until the top of that chain and
// the dependency were asked for. In rounds, both wait for the round that
// holds the sibling; looked up ahead, they go on at once.
TEST(FetchAhead, ParentsAndDependenciesGoOnWhileARoundWaits) {
  TempDir repository;
  write(repository.path(), "root", dependencies({"child:1", "slow:1"}));
  write(repository.path(), "child", parent("parent") + dependencies({"leaf:1"}));
  write(repository.path(), "parent", parent("top"));
  write(repository.path(), "top", "");
  write(repository.path(), "leaf", "");
  write(repository.path(), "slow", "");

  std::mutex mutex;
  std::condition_variable changed;
  std::set<std::string> awaited{"/org/test/top/1/top-1.pom", "/org/test/leaf/1/leaf-1.pom"};
  bool slowHeldBack = true;
  const auto tree = testing_support::mavenTreeHandler(repository.path());
  HttpTestServer server([&](const HttpRequest& request) {
    std::unique_lock lock(mutex);
    if (awaited.erase(request.target) > 0) changed.notify_all();
    if (request.target == "/org/test/slow/1/slow-1.pom") {
      // A bound, so that a fault fails the test instead of hanging it.
      slowHeldBack = !changed.wait_for(lock, std::chrono::seconds(30), [&] { return awaited.empty(); });
    }
    lock.unlock();
    return tree(request);
  });
  TempDir cache;
  const auto outcome = Fetch::apply(cache::FileCache::apply(cache.path()))
                           .withDependencies({dependencyOn("org.test:root:1")})
                           .withRepositories({maven::MavenRepository::apply(server.url(""))})
                           .ioResult()
                           .attempt()
                           .unsafeRun(platform::ExecutionContext::global());
  EXPECT_FALSE(slowHeldBack) << "still not asked for while a round waited: " << ::testing::PrintToString(awaited);
  ASSERT_TRUE(outcome.isRight()) << platform::fullReport(outcome.left());
  EXPECT_EQ(outcome.right().resolution.retainedVersions().size(), 4u);
}

}  // namespace
}  // namespace dirizada
