/*
 * Checks how the launcher picks its mode from the command line in two steps: a cheap look for
 * trigger arguments, then the full option parser only if one is found. The table states for each
 * command line whether the parser ran and what was decided.
 */
#include "brod/launcher/mode_decision.h"

#include <gtest/gtest.h>

#include "support/case_name.h"

namespace brod::launcher {
namespace {

struct DecisionCase {
  std::vector<std::string> args;
  bool parsed;
  bool bsp;
  bool oneShot;
};

class ModeDecisionTest : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(ModeDecisionTest, ParsesOnlyForTriggersWithTheRealParser) {
  // The wrapper hands on to the real parser and notes the call, so a row can tell "not a trigger"
  // from "parsed, but no special mode".
  bool called = false;
  ModeDecision decision = decideMode(GetParam().args, [&](const std::vector<std::string>& args) {
    called = true;
    return parseCliModeOptions(args);
  });
  EXPECT_EQ(called, GetParam().parsed);
  EXPECT_EQ(decision.bsp, GetParam().bsp);
  EXPECT_EQ(decision.oneShot, GetParam().oneShot);
}

// A trigger only earns a parse. "-Ji" holds an i and is parsed, yet selects nothing, and "--bsp"
// loses its effect when "--meta-level x" follows it.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ModeDecisionTest,
    ::testing::Values(
        DecisionCase{{}, false, false, false}, DecisionCase{{"compile"}, false, false, false},
        DecisionCase{{"--bsp"}, true, true, true}, DecisionCase{{"--no-daemon", "compile"}, true, false, true},
        DecisionCase{{"--no-server"}, true, false, true}, DecisionCase{{"-i", "console"}, true, false, true},
        DecisionCase{{"--interactive"}, true, false, true}, DecisionCase{{"--repl"}, true, false, true},
        DecisionCase{{"--jshell"}, true, false, true}, DecisionCase{{"--help"}, true, false, false},
        DecisionCase{{"compile", "-Ji"}, true, false, false}, DecisionCase{{"--bsp-install"}, false, false, false},
        DecisionCase{{"--bsp=true"}, false, false, false}, DecisionCase{{"--BSP"}, false, false, false},
        DecisionCase{{"--bsp", "--meta-level", "x"}, true, false, false}),
    testing_support::IndexedName{[](const DecisionCase& c) {
      std::string args = "args";
      for (const std::string& arg : c.args) args += " " + arg;
      return args;
    }});

// One dash followed by a group with an i anywhere in it counts, whatever the other letters are; a
// double dash needs an exact long name.
TEST(ModeTrigger, ShortFlagGroupsWithAnI) {
  for (const char* trigger : {"-i", "-di", "-wi", "-Ji", "-ix"}) EXPECT_TRUE(isModeTrigger(trigger)) << trigger;
  for (const char* other : {"-", "--i", "i", "-w", "--interactivex", ""}) EXPECT_FALSE(isModeTrigger(other)) << other;
}

}  // namespace
}  // namespace brod::launcher
