#pragma once
// The terminal the launcher runs in: whether there is one, its size, and the
// window-resize signal.

#include <cstdint>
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
/// The visible window of the Windows console on standard output; none when
/// standard output is no console. Where there is no Windows console (POSIX
/// systems) it throws a LinkageFailure, as a binding to it would fail to load.
std::optional<TerminalSize> windowsConsoleSize();

/// Whether the process can name a controlling terminal ("/dev/tty" exists).
bool controllingTerminalDeviceExists();
/// The window size of the process's controlling terminal; none without one,
/// or when the query fails or reports no columns or rows.
std::optional<TerminalSize> controllingTerminalSize();

/// Counts window-resize signals (SIGWINCH) from now on; the handler only
/// bumps an atomic counter. Idempotent; false where the signal does not exist.
bool watchWindowResizes();
/// The number of window-resize signals received since watchWindowResizes().
std::uint64_t windowResizeCount();

}  // namespace platform
