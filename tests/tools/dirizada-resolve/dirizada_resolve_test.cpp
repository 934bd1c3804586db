// The dirizada-resolve program as the benchmarks run it: a real process
// whose standard output is a pipe, over Debian's Maven repository.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/process.h"
#include "support/maven_layout.h"
#include "support/maven_tree_server.h"
#include "support/temp_dir.h"

namespace {

using testing_support::kSystemMavenRepository;

// The lines hold standard output and standard error together, without their line ends.
struct ToolRun {
  int status;
  std::vector<std::string> lines;
};

// Runs the program to its end and splits what it printed. A last line without a line end still
// counts, and no output gives no lines.
ToolRun resolve(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& env = {}) {
  platform::ProcessSpec spec;
  spec.command = {DIRIZADA_RESOLVE};
  spec.command.insert(spec.command.end(), arguments.begin(), arguments.end());
  // Setting an environment replaces the inherited one, so the given variables are laid over a copy
  // of the current one. With none given it stays unset.
  if (!env.empty()) {
    spec.environment = platform::environment();
    for (const auto& [name, value] : env) spec.environment->insert_or_assign(name, value);
  }
  // Error messages land in the captured lines, so the tests that compare all lines also notice
  // stray warnings.
  spec.stdErr = platform::Redirect::output();
  const platform::CapturedRun run = platform::runAndCapture(spec);
  ToolRun result{run.exitStatus, {}};
  std::istringstream in(run.output);
  for (std::string line; std::getline(in, line);) result.lines.push_back(line);
  return result;
}

// The process ends without freeing its results, so everything it printed
// must have been flushed into the pipe first.
TEST(DirizadaResolve, PrintsEveryModuleOfTheResolutionIntoAPipe) {
  if (!std::filesystem::is_directory(kSystemMavenRepository)) GTEST_SKIP() << "no " << kSystemMavenRepository;
  testing_support::TempDir cache;
  const ToolRun run = resolve({"--repository", "file://" + kSystemMavenRepository.string(), "--cache",
                               cache.path().string(), "org.apache.maven:maven-core:3.8.7"});
  ASSERT_EQ(run.status, 0);
  // Must stop the test on failure, as front() on an empty list is undefined.
  ASSERT_EQ(run.lines.size(), 33u);
  // The requested module itself comes before its dependencies.
  EXPECT_EQ(run.lines.front(), "org.apache.maven:maven-core:3.8.7");
}

// Two dependencies on one module that differ in classifier print one line.
TEST(DirizadaResolve, PrintsEachModuleLineOnceInTheOrderOfFirstAppearance) {
  testing_support::TempDir repository;
  // The jar's content plays no part here, so one file serves all three modules.
  const auto jar = repository.write("any.jar", "jar");
  testing_support::publishMavenModule(repository.path(), "t", "b", "1", jar);
  testing_support::publishMavenModule(repository.path(), "t", "c", "1", jar);
  // The dependencies are b, c, then b again with a classifier. The second b neither adds a line
  // nor moves the first one behind c, which gives a, b, c.
  testing_support::publishMavenModule(
      repository.path(), "t", "a", "1", jar,
      "<dependency><groupId>t</groupId><artifactId>b</artifactId><version>1</version></dependency>"
      "<dependency><groupId>t</groupId><artifactId>c</artifactId><version>1</version></dependency>"
      "<dependency><groupId>t</groupId><artifactId>b</artifactId><version>1</version>"
      "<classifier>tests</classifier></dependency>");
  testing_support::TempDir cache;
  const ToolRun run =
      resolve({"--repository", "file://" + repository.path().string(), "--cache", cache.path().string(), "t:a:1"});
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.lines, (std::vector<std::string>{"t:a:1", "t:b:1", "t:c:1"}));
}

TEST(DirizadaResolve, HelpPrintsTheUsageLine) {
  const ToolRun run = resolve({"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.lines,
            (std::vector<std::string>{
                "usage: dirizada-resolve [--repository REPO]... [--cache DIR] [--fetch] MODULE:VERSION..."}));
}

// Each case gives the arguments, extra environment variables and the lines the output must begin
// with. Later lines are left unchecked.
TEST(DirizadaResolve, FailuresEndWithStatusOneAndSayWhy) {
  testing_support::TempDir cache;
  // Has a target but no a.from, which the last case expects to be reported as the cause.
  const auto badMirrors = cache.write("mirror.properties", "a.to=file:///x\n");
  struct Case {
    std::vector<std::string> arguments;
    std::map<std::string, std::string> env;
    std::vector<std::string> firstLines;
  };
  // The first case uses an existing directory without the module as its repository, so the lookup
  // itself fails. The next two stop at the arguments.
  const Case cases[] = {
      {{"--repository", "file://" + cache.path().string(), "--cache", cache.path().string(), "no.such:module:1"},
       {},
       {"dirizada.error.ResolutionError$CantDownloadModule: Error downloading no.such:module:1"}},
      {{"--cache"}, {}, {"--cache needs a value"}},
      {{}, {}, {"no MODULE:VERSION given"}},
      // Read while the request is built, before any resolution.
      {{"--cache", cache.path().string(), "t:a:1"},
       {{"DIRIZADA_MIRRORS", badMirrors.string()}},
       {"dirizada.paths.Mirror$MirrorPropertiesException: Parsing " + badMirrors.string(),
        "Caused by: dirizada.paths.Mirror$MirrorPropertiesException: Property a.from not found"}},
  };
  for (const Case& c : cases) {
    const ToolRun run = resolve(c.arguments, c.env);
    EXPECT_EQ(run.status, 1) << c.firstLines.front();
    // Without enough lines, the range built below would run past the end.
    ASSERT_GE(run.lines.size(), c.firstLines.size()) << c.firstLines.front();
    EXPECT_EQ(std::vector<std::string>(run.lines.begin(), run.lines.begin() + c.firstLines.size()), c.firstLines);
  }
}

}  // namespace
