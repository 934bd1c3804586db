#pragma once
// The terminal the launcher runs in: whether there is one, and its size.

#include <optional>

namespace platform {

/// True when standard input and standard output are both terminals, which is
/// when the JVM reports an attached console that is a terminal.
bool stdinAndStdoutAreTerminals();

struct TerminalSize {
  int columns = 0;
  int rows = 0;
};

/// The window size of the terminal on standard output (TIOCGWINSZ); none when
/// standard output is no terminal or the query fails.
std::optional<TerminalSize> standardOutputSize();
/// The same for the terminal on standard error.
std::optional<TerminalSize> standardErrorSize();

}  // namespace platform
