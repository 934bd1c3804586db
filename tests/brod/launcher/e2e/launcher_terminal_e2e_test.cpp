// The real `brod` binary on a pseudo-terminal, the way a user runs it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "launcher_project.h"
#include "platform/process.h"
#include "support/pseudo_terminal.h"

namespace brod::e2e {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

struct TerminalKey {
  const char* name;
  const char* key;
  int runStatus;  // as the shell reports the run: ended by SIGINT, or stopped by SIGTSTP

  friend void PrintTo(const TerminalKey& key, std::ostream* out) { *out << key.name; }
};

class LauncherOnATerminal : public ::testing::TestWithParam<TerminalKey> {
 protected:
  void SetUp() override { project_.seedCaches(); }
  std::string daemonProcessId() const { return readWhole(project_.path() / "out/brod-daemon/processId"); }

  LauncherProject project_;
};

// The daemon outlives the run that happened to start it, so it must not
// belong to that run's terminal: a key that interrupts or suspends the run
// must leave the daemon serving the next one.
TEST_P(LauncherOnATerminal, AKeyThatEndsOrStopsTheRunSparesTheDaemonItStarted) {
  // A shell with job control runs the launcher as its foreground job, as an
  // interactive one would, and keeps the terminal open until it reads a line.
  testing_support::PseudoTerminal terminal(
      {"/bin/sh", "-c", "set -m; trap : INT; \"$0\" \"$@\"; echo \"run status $?\"; read line",
       LauncherProject::brodExecutable().string(), "out=ready", "sleep=600000"},
      project_.launcherEnvironment(), project_.path().string());
  ASSERT_TRUE(terminal.waitForOutput("ready", 120s)) << terminal.output();
  const std::string daemon = daemonProcessId();

  terminal.type(GetParam().key);
  const std::string runStatus = "run status " + std::to_string(GetParam().runStatus);
  ASSERT_TRUE(terminal.waitForOutput(runStatus, 30s)) << terminal.output();

  // A stopped daemon would hold the next run up for ever: give up on it,
  // ending the daemon so that the run returns.
  std::future<RunResult> next = std::async(std::launch::async, [this] { return project_.run({"out=next"}); });
  if (next.wait_for(30s) != std::future_status::ready) {
    if (auto process = platform::Process::find(std::stoll(daemon))) process->destroyForcibly();
    FAIL() << "the daemon did not answer the next run";
  }
  RunResult result = next.get();
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_THAT(result.out, HasSubstr("next\n"));
  EXPECT_EQ(daemonProcessId(), daemon) << "the next run had to start a new daemon";
  terminal.type("\n");
  EXPECT_EQ(terminal.waitForExit(30s), 0) << terminal.output();
}

INSTANTIATE_TEST_SUITE_P(Keys, LauncherOnATerminal,
                         ::testing::Values(TerminalKey{"CtrlC", "\x03", 128 + 2},
                                           TerminalKey{"CtrlZ", "\x1a", 128 + 20}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brod::e2e
