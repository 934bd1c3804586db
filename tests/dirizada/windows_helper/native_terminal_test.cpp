#include "dirizada/windows_helper/native_terminal.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace dirizada::windows_helper {
namespace {

TEST(NativeTerminalTest, PrintsItsSize) {
  EXPECT_EQ((TerminalSize{120, 40}).toString(), "TerminalSize{width=120, height=40}");
}

TEST(NativeTerminalTest, AnswersZeroByZeroWithoutATerminal) {
  if (isatty(STDOUT_FILENO)) GTEST_SKIP() << "standard output is a terminal here";
  EXPECT_EQ(NativeTerminal::getSize(), (TerminalSize{0, 0}));
  EXPECT_EQ(UnixTerm::getSize(true), (TerminalSize{0, 0}));
}

}  // namespace
}  // namespace dirizada::windows_helper
