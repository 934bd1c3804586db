// The real `brod` binary on a pseudo-terminal, the way a user runs it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <vector>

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

// The daemon outlives the run that happened to start it, so it must not
// belong to that run's terminal: what interrupts, suspends or hangs up the
// run must leave the daemon serving the next one.
class LauncherOnATerminal : public ::testing::Test {
 protected:
  void SetUp() override { project_.seedCaches(); }
  std::string daemonProcessId() const { return readWhole(project_.path() / "out/brod-daemon/processId"); }

  // A run that starts the daemon and then waits, as the foreground job of a
  // shell with job control, as an interactive one would run it; the shell
  // says how the run ended and keeps the terminal until it reads a line.
  std::unique_ptr<testing_support::PseudoTerminal> startARunThatWaits() {
    auto terminal = std::make_unique<testing_support::PseudoTerminal>(
        std::vector<std::string>{"/bin/sh", "-c",
                                 "set -m; trap : INT; \"$0\" \"$@\"; echo \"run status $?\"; read line",
                                 LauncherProject::brodExecutable().string(), "out=ready", "sleep=600000"},
        project_.launcherEnvironment(), project_.path().string());
    if (!terminal->waitForOutput("ready", 120s)) {
      ADD_FAILURE() << "the run did not start: " << terminal->output();
      return nullptr;
    }
    return terminal;
  }

  void expectTheDaemonServesTheNextRun(const std::string& daemon) {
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
  }

  LauncherProject project_;
};

class LauncherOnATerminalKey : public LauncherOnATerminal, public ::testing::WithParamInterface<TerminalKey> {};

TEST_P(LauncherOnATerminalKey, AKeyThatEndsOrStopsTheRunSparesTheDaemonItStarted) {
  auto terminal = startARunThatWaits();
  ASSERT_NE(terminal, nullptr);
  const std::string daemon = daemonProcessId();
  terminal->type(GetParam().key);
  const std::string runStatus = "run status " + std::to_string(GetParam().runStatus);
  ASSERT_TRUE(terminal->waitForOutput(runStatus, 30s)) << terminal->output();
  expectTheDaemonServesTheNextRun(daemon);
  terminal->type("\n");
  EXPECT_EQ(terminal->waitForExit(30s), 0) << terminal->output();
}

// Closing the terminal hangs up its session: the shell and its job end.
TEST_F(LauncherOnATerminal, AHangUpOfTheTerminalSparesTheDaemonItStarted) {
  auto terminal = startARunThatWaits();
  ASSERT_NE(terminal, nullptr);
  const std::string daemon = daemonProcessId();
  terminal->hangUp();
  ASSERT_EQ(terminal->waitForExit(30s), 128 + 1) << "the shell outlived its terminal";
  expectTheDaemonServesTheNextRun(daemon);
}

INSTANTIATE_TEST_SUITE_P(Keys, LauncherOnATerminalKey,
                         ::testing::Values(TerminalKey{"CtrlC", "\x03", 128 + 2},
                                           TerminalKey{"CtrlZ", "\x1a", 128 + 20}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brod::e2e
