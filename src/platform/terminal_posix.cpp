/*
 * Answers questions about the terminal by asking the kernel about the standard streams or a
 * freshly opened /dev/tty. The size queries share one ioctl helper. Resizes travel from a signal
 * handler through one atomic counter to whoever polls it, so the count stays zero until the
 * handler is installed.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>

#include "platform/failure.h"
#include "platform/interrupted_posix.h"
#include "platform/terminal.h"

namespace platform {

bool stdinAndStdoutAreTerminals() { return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1; }

namespace {

std::optional<TerminalSize> windowSizeOf(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0) return std::nullopt;
  return TerminalSize{size.ws_col, size.ws_row};
}

// Written by the signal handler, so it must be lock-free.
std::atomic<std::uint64_t> resizeCount{0};
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);

void countResize(int) { resizeCount.fetch_add(1, std::memory_order_release); }

}  // namespace

std::optional<TerminalSize> standardOutputSize() { return windowSizeOf(STDOUT_FILENO); }

std::optional<TerminalSize> standardErrorSize() { return windowSizeOf(STDERR_FILENO); }

std::optional<TerminalSize> windowsConsoleSize() {
  throw LinkageFailure("There is no Windows console on this system", "java.lang.UnsatisfiedLinkError");
}

bool controllingTerminalDeviceExists() { return access("/dev/tty", F_OK) == 0; }

std::optional<TerminalSize> controllingTerminalSize() {
  // O_NOCTTY keeps the open from making a terminal the controlling one, and O_CLOEXEC keeps the
  // descriptor out of programs started later.
  const int fd = posix::retryInterrupted([] { return open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC); });
  if (fd < 0) return std::nullopt;
  const auto size = windowSizeOf(fd);
  close(fd);
  // A terminal whose size was never set can answer the query with 0 by 0.
  if (!size || size->columns <= 0 || size->rows <= 0) return std::nullopt;
  return size;
}

bool watchWindowResizes() {
  // The static runs the installation once and remembers its result, a failure included.
  static const bool installed = [] {
    struct sigaction action {};
    action.sa_handler = countResize;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return sigaction(SIGWINCH, &action, nullptr) == 0;
  }();
  return installed;
}

std::uint64_t windowResizeCount() { return resizeCount.load(std::memory_order_acquire); }

}  // namespace platform
