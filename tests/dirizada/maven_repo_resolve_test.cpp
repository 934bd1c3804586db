// Real graphs from Debian's Maven repository, through file: and through
// the loopback HTTP server, against what Maven itself resolves from the
// same repository (tests/fixtures/maven_expectations, made by its
// generate.sh). A cold HTTP run leaves a complete cache; a warm one
// downloads nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include "dirizada/fetch.h"
#include "dirizada/maven/maven_repository.h"
#include "platform/file_uri.h"
#include "support/http_test_server.h"
#include "support/maven_tree_server.h"
#include "support/temp_dir.h"

namespace dirizada {
namespace {

namespace fs = std::filesystem;

using testing_support::kSystemMavenRepository;

// BROD_TEST_FIXTURES must be set before these tests run, because a path cannot be built from the
// null that getenv returns otherwise.
fs::path expectations() { return fs::path(std::getenv("BROD_TEST_FIXTURES")) / "maven_expectations"; }

// Blank lines and lines starting with # are dropped, and the rest comes back sorted and without
// repeats. A file that cannot be opened yields an empty set, so a graph without differences needs
// no notes file, while a missing .maven file shows up as a mismatch.
std::set<std::string> linesOf(const fs::path& file) {
  std::set<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] != '#') lines.insert(line);
  }
  return lines;
}

// Maven's modules, with the noted differences applied.
std::set<std::string> expected(const std::string& graph) {
  std::set<std::string> modules = linesOf(expectations() / (graph + ".maven"));
  // A note is a sign, a space and a module, and substr(2) removes the first two characters. The
  // notes come from a sorted set in which '+' precedes '-', so additions are applied before
  // removals whatever their order in the file, and a module noted both ways ends up removed.
  for (const auto& note : linesOf(expectations() / (graph + ".notes"))) {
    if (note.starts_with("+ ")) modules.insert(note.substr(2));
    if (note.starts_with("- ")) modules.erase(note.substr(2));
  }
  return modules;
}

// Produces the same form as the fixture lines, organization:name:version, for example
// org.apache.maven:maven-core:3.8.7, so the two sets can be compared directly.
std::set<std::string> modulesOf(const core::Resolution& resolution) {
  std::set<std::string> modules;
  for (const auto& [module, version] : resolution.retainedVersions()) {
    modules.insert(module->organization().value() + ":" + module->name().value() + ":" + version.repr());
  }
  return modules;
}

Resolve::DependencyPtr root(const std::string& organization, const std::string& name, const std::string& version) {
  return core::Dependency::apply({core::Module::apply(core::Organization(organization), core::ModuleName(name)),
                                  version::VersionConstraint::apply(version)});
}

// One root to resolve. The name selects the expectation files and forms the test's name, while the
// other three fields are the coordinates of the root dependency.
struct Graph {
  const char* name;
  const char* organization;
  const char* module;
  const char* version;
};

// Names must stay different from one another once their dashes are removed, because the test names
// are made that way.
const Graph kGraphs[] = {
    {"maven-core", "org.apache.maven", "maven-core", "3.8.7"},
    {"maven-embedder", "org.apache.maven", "maven-embedder", "3.8.7"},
    {"maven-dependency-plugin", "org.apache.maven.plugins", "maven-dependency-plugin", "3.5.0"},
};

// Runs each test against one graph with a cache directory of its own. The test framework creates a
// new fixture object per test, so the file test cannot warm the cache for the HTTP test.
class MavenRepoResolveTest : public ::testing::TestWithParam<Graph> {
 protected:
  // A machine without the repository or without this version skips the test instead of failing it,
  // and a skip here keeps the test body from running.
  void SetUp() override {
    if (!fs::is_directory(kSystemMavenRepository)) GTEST_SKIP() << kSystemMavenRepository << " is absent";
    const Graph& graph = GetParam();
    std::string directory = graph.organization;
    // Maven repositories store an organization as nested directories, so org.apache.maven becomes
    // org/apache/maven before the module and version are appended.
    std::replace(directory.begin(), directory.end(), '.', '/');
    if (!fs::is_directory(kSystemMavenRepository / directory / graph.module / graph.version)) {
      GTEST_SKIP() << graph.module << " " << graph.version << " is not installed (scripts/install-deps)";
    }
  }
  // The file and HTTP tests differ just in the root URL passed here. The cache belongs to the
  // fixture, so running the returned request twice reuses what the first run stored.
  Fetch request(const std::string& rootUrl) const {
    const Graph& graph = GetParam();
    return Fetch::apply(cache::FileCache::apply(cache_.path()))
        .withDependencies({root(graph.organization, graph.module, graph.version)})
        .withRepositories({maven::MavenRepository::apply(rootUrl)});
  }
  testing_support::TempDir cache_;
};

TEST_P(MavenRepoResolveTest, ThroughFileUrls) {
  const auto result = request(platform::fileUriOfPath(kSystemMavenRepository.string()))
                          .ioResult()
                          .unsafeRun(platform::ExecutionContext::global());
  EXPECT_EQ(modulesOf(result.resolution), expected(GetParam().name));
  // The module comparison looks at the resolution alone; this shows that artifacts were fetched
  // too.
  EXPECT_FALSE(result.files().empty());
}

TEST_P(MavenRepoResolveTest, ThroughHttpColdThenWarm) {
  testing_support::HttpTestServer server(testing_support::mavenTreeHandler(kSystemMavenRepository));
  const Fetch fetch = request(server.url(""));
  const auto cold = fetch.ioResult().unsafeRun(platform::ExecutionContext::global());
  EXPECT_EQ(modulesOf(cold.resolution), expected(GetParam().name));

  std::size_t checksums = 0;
  for (const auto& entry : fs::recursive_directory_iterator(cache_.path())) {
    const std::string name = entry.path().filename().string();
    // Checked before the filters below, so a leftover .part name is reported even if it starts
    // with a dot or belongs to a directory.
    EXPECT_FALSE(name.ends_with(".part")) << entry.path();
    if (!entry.is_regular_file() || name.starts_with(".")) continue;
    if (name.ends_with(".pom") || name.ends_with(".jar")) {
      // Every file the cache kept has the checksum file its check read.
      EXPECT_TRUE(fs::exists(entry.path().string() + ".sha1")) << entry.path();
      ++checksums;
    }
  }
  // Without this, a cache holding no .pom or .jar at all would pass the loop above without
  // checking anything.
  EXPECT_GT(checksums, 0u);

  // The count has to be taken between the two runs: the last assertion compares it with the total
  // after the warm run, so a single further request would fail the test.
  const std::size_t coldRequests = server.requests().size();
  const auto warm = fetch.ioResult().unsafeRun(platform::ExecutionContext::global());
  EXPECT_EQ(modulesOf(warm.resolution), modulesOf(cold.resolution));
  EXPECT_EQ(warm.files(), cold.files());
  // Release files never change: the warm run asks the server nothing.
  EXPECT_EQ(server.requests().size(), coldRequests);
}

INSTANTIATE_TEST_SUITE_P(Graphs, MavenRepoResolveTest, ::testing::ValuesIn(kGraphs),
                         [](const ::testing::TestParamInfo<Graph>& info) {
                           // The framework accepts letters, digits and underscores in parameter
                           // names, so maven-core becomes mavencore.
                           std::string name = info.param.name;
                           std::erase(name, '-');
                           return name;
                         });

}  // namespace
}  // namespace dirizada
