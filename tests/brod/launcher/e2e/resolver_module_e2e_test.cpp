// The launcher and its resolver module as users run them: failures inside
// the module, process state crossing the seam, and what the module exports.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>

#include "brod/resolver_interface/module_interface.h"
#include "launcher_project.h"

namespace brod::e2e {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// An owned string, since the cases join it to literals with + and the export test compares it with
// a name printed by nm.
const std::string kEntry(resolver_interface::kResolverModuleEntry);

class LauncherEndToEndModule : public ::testing::Test {
 protected:
  void SetUp() override { project_.seedCaches(); }
  LauncherProject project_;
};

// Nothing follows "Logs:", so comparing this text with the whole of stderr also requires the log
// section to be empty.
std::string failureReport(const std::string& exception) {
  return "Brod launcher failed with unknown exception.\n\nException:\n" + exception + "\n\nLogs:\n";
}

// Each case gets its own project, so neither the module installed nor the yaml of one case can
// reach the next. The first two cases share one module file and differ only in the yaml, which
// selects the failure.
TEST_F(LauncherEndToEndModule, EachWayTheModuleFailsEndsWithTheLaunchersReport) {
  struct Case {
    std::string name;
    // With std::nullopt the run finds no file at the module's path, which gives the "cannot open
    // shared object file" message.
    std::optional<std::string> module;
    std::string yaml;
    std::string exception;  // "$MODULE" stands for the installed module's path
    // A module that does not load fails the proxy set-up, before the catch-all.
    bool beforeTheCatchAll = false;
  };
  const Case cases[] = {
      {"thrown failure", "libbrod-resolver-faulty.so", "fail-thrown",
       "java.io.IOException: failed on purpose\nCaused by: java.lang.IllegalStateException: the middle reason\n"
       "Caused by: std::exception: the innermost reason"},
      {"out of memory", "libbrod-resolver-faulty.so", "fail-out-of-memory", "std::exception: std::bad_alloc"},
      {"missing module", std::nullopt, "brod-opts: [a]",
       "java.lang.UnsatisfiedLinkError: Cannot load $MODULE: $MODULE: cannot open shared object file: No such file "
       "or directory",
       true},
      {"stale module", "libbrod-resolver-stale.so", "brod-opts: [a]",
       "java.lang.UnsatisfiedLinkError: No symbol " + kEntry + " in $MODULE: $MODULE: undefined symbol: " + kEntry,
       true},
  };
  for (const Case& c : cases) {
    LauncherProject project;
    project.seedCaches();
    std::string module = (project.installWithModule(c.module) / "libbrod-resolver.so").string();
    project.write("build.brod.yaml", c.yaml);
    RunResult result = project.run({"echo"});
    std::string exception = c.exception;
    // Loader messages name the path twice, so every placeholder is replaced; 7 is the length of
    // "$MODULE". The search restarts from the beginning each time and ends because the installed
    // path does not itself contain the placeholder.
    for (std::size_t at; (at = exception.find("$MODULE")) != std::string::npos;) exception.replace(at, 7, module);
    EXPECT_EQ(result.status, 1) << c.name;
    // The comparison is exact, so any extra line on stderr fails the case.
    EXPECT_EQ(result.err,
              c.beforeTheCatchAll ? "Exception in thread \"main\" " + exception + "\n" : failureReport(exception))
        << c.name;
    EXPECT_EQ(result.out, "") << c.name;
  }
}

TEST_F(LauncherEndToEndModule, PropertiesCrossTheModuleBothWays) {
  project_.installWithModule("libbrod-resolver-faulty.so");
  project_.write("build.brod.yaml", "properties");
  RunResult result = project_.run({"-Dtest.toModule=given-to-brod", "echo"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_THAT(result.out, HasSubstr("seen:given-to-brod\n"));
  // linesWith drops the prefix it matches: "prop:test.toModule=given-to-brod" is compared as
  // "toModule=given-to-brod". ElementsAre also fixes the order and rules out other test
  // properties.
  EXPECT_THAT(linesWith(result.out, "prop:test."), ElementsAre("fromModule=set-in-module", "toModule=given-to-brod"));
}

TEST_F(LauncherEndToEndModule, TheModuleExportsItsEntryAlone) {
  std::filesystem::path module = LauncherProject::brodExecutable().parent_path() / "libbrod-resolver.so";
  std::FILE* nm = ::popen(("nm -D --defined-only '" + module.string() + "'").c_str(), "r");
  ASSERT_NE(nm, nullptr);
  std::string symbols;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, nm) != nullptr) symbols += buffer;
  // popen succeeds once a shell can be started, so a missing nm or an unreadable module shows up
  // only in this exit status.
  ASSERT_EQ(::pclose(nm), 0) << symbols;
  std::vector<std::string> names;
  // The empty prefix keeps whole lines. A line of nm ends in the symbol's name, so the text after
  // the last space is taken: "0000000000001139 T name" gives "name".
  for (const std::string& line : linesWith(symbols, "")) names.push_back(line.substr(line.rfind(' ') + 1));
  EXPECT_THAT(names, ElementsAre(kEntry)) << symbols;
}

// LD_DEBUG makes the loader name every library it maps.
TEST_F(LauncherEndToEndModule, OnlyAColdRunLoadsTheModule) {
  project_.write("build.brod", "//| brod-opts: [out=first]\n");
  ASSERT_EQ(project_.run({"echo"}).status, 0);
  project_.env()["LD_DEBUG"] = "files";
  // The header changes along with the environment, so the next run cannot reuse what the first one
  // remembered; "changed" in its output proves that the new options were read.
  project_.write("build.brod", "//| brod-opts: [out=changed]\n");
  RunResult cold = project_.run({"echo"});
  ASSERT_EQ(cold.status, 0) << cold.err;
  EXPECT_THAT(cold.out, HasSubstr("changed\n"));
  EXPECT_THAT(cold.err, HasSubstr("libbrod-resolver.so"));

  // Nothing changes between the cold run and this one. The output must still say "changed", which
  // shows that the options came from remembered values and not from a run that skipped them.
  RunResult warm = project_.run({"echo"});
  ASSERT_EQ(warm.status, 0) << warm.err;
  EXPECT_THAT(warm.out, HasSubstr("changed\n"));
  EXPECT_THAT(warm.err, Not(HasSubstr("libbrod-resolver")));
}

}  // namespace
}  // namespace brod::e2e
