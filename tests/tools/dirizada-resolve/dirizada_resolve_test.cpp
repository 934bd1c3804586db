// The dirizada-resolve program as the benchmarks run it: a real process
// whose standard output is a pipe, over Debian's Maven repository.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/process.h"
#include "support/maven_tree_server.h"
#include "support/temp_dir.h"

namespace {

using testing_support::kSystemMavenRepository;

struct ToolRun {
  int status;
  std::vector<std::string> lines;
};

ToolRun resolve(const std::vector<std::string>& arguments) {
  platform::ProcessSpec spec;
  spec.command = {DIRIZADA_RESOLVE};
  spec.command.insert(spec.command.end(), arguments.begin(), arguments.end());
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
  ASSERT_EQ(run.lines.size(), 33u);
  EXPECT_EQ(run.lines.front(), "org.apache.maven:maven-core:3.8.7");
}

TEST(DirizadaResolve, FailuresEndWithStatusOneAndSayWhy) {
  testing_support::TempDir cache;
  struct Case {
    std::vector<std::string> arguments;
    std::string firstLine;
  };
  const Case cases[] = {
      {{"--repository", "file://" + cache.path().string(), "--cache", cache.path().string(), "no.such:module:1"},
       "dirizada.error.ResolutionError$CantDownloadModule: Error downloading no.such:module:1"},
      {{"--cache"}, "--cache needs a value"},
      {{}, "no MODULE:VERSION given"},
  };
  for (const Case& c : cases) {
    const ToolRun run = resolve(c.arguments);
    EXPECT_EQ(run.status, 1);
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines.front(), c.firstLine);
  }
}

}  // namespace
