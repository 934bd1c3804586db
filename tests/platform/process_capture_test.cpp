/*
 * Runs small commands through runAndCapture and checks the text and exit status it returns. A
 * nonzero status is an ordinary result; a program that cannot be started is a Failure.
 */
#include <gtest/gtest.h>

#include "platform/failure.h"
#include "platform/process.h"

namespace platform {
namespace {

TEST(RunAndCapture, GivesTheOutputAndTheExitStatus) {
  ProcessSpec spec;
  spec.command = {"sh", "-c", "printf 'out put\\n'; echo noise >&2; exit 3"};
  spec.stdErr = Redirect::null();
  CapturedRun run = runAndCapture(spec);
  EXPECT_EQ(run.exitStatus, 3);
  EXPECT_EQ(run.output, "out put\n");
}

TEST(RunAndCapture, MergesStandardErrorInOrderWhenAsked) {
  ProcessSpec spec;
  spec.command = {"sh", "-c", "echo one; echo two >&2; echo three"};
  spec.stdErr = Redirect::output();
  EXPECT_EQ(runAndCapture(spec).output, "one\ntwo\nthree\n");
}

TEST(RunAndCapture, CapturesMoreThanAPipeHolds) {
  ProcessSpec spec;
  // More than the 65536 bytes a Linux pipe holds by default: the child blocks unless its output is
  // read while it runs.
  spec.command = {"sh", "-c", "head -c 200000 /dev/zero"};
  EXPECT_EQ(runAndCapture(spec).output.size(), 200000u);
}

TEST(RunAndCapture, AMissingProgramFailsToStart) {
  ProcessSpec spec;
  spec.command = {"no-such-program-anywhere"};
  EXPECT_THROW(runAndCapture(spec), Failure);
}

}  // namespace
}  // namespace platform
