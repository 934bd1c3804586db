#include "dirizada/windows_helper/native_terminal.h"

#include <gtest/gtest.h>

#include "platform/failure.h"
#include "platform/terminal.h"
#include "support/native_path.h"

namespace dirizada::windows_helper {
namespace {

TEST(NativeTerminalTest, PrintsItsSize) {
  EXPECT_EQ((TerminalSize{120, 40}).toString(), "TerminalSize{width=120, height=40}");
}

// Without a terminal each system's call fails quietly: the window-size
// request leaves 0 by 0, the console call a window of one cell.
TEST(NativeTerminalTest, AnswersWithoutATerminal) {
  if (platform::standardOutputSize()) GTEST_SKIP() << "standard output is a terminal here";
  const TerminalSize expected = testing_support::kWindowsPaths ? TerminalSize{1, 1} : TerminalSize{0, 0};
  EXPECT_EQ(NativeTerminal::getSize(), expected);
  if (testing_support::kWindowsPaths) {
    EXPECT_EQ(WindowsTerm::getSize(), expected);
  } else {
    EXPECT_EQ(UnixTerm::getSize(true), expected);
    EXPECT_THROW(WindowsTerm::getSize(), platform::LinkageFailure);
  }
}

}  // namespace
}  // namespace dirizada::windows_helper
