#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/terminal.h"

namespace platform {

bool stdinAndStdoutAreTerminals() { return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1; }

namespace {

std::optional<TerminalSize> windowSizeOf(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0) return std::nullopt;
  return TerminalSize{size.ws_col, size.ws_row};
}

}  // namespace

std::optional<TerminalSize> standardOutputSize() { return windowSizeOf(STDOUT_FILENO); }

std::optional<TerminalSize> standardErrorSize() { return windowSizeOf(STDERR_FILENO); }

}  // namespace platform
