/*
 * Runs a program in a forked child on a new pseudo-terminal and drives it from the master side.
 * The constructor prepares the terminal, arguments and environment before the fork, so the child
 * only makes plain system calls up to execve. After that master_ carries both directions: typed
 * keys go in, and what is read back gathers in output_. exitStatus_ is set once the child is
 * reaped, and from then on pid_ is not waited for again.
 */
#include "support/pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "support/wait_until.h"

namespace testing_support {
namespace {

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

// In the forked child: only async-signal-safe calls.
[[noreturn]] void runOnTerminal(const char* terminal, char* const argv[], char* const envp[], const char* directory) {
  if (::setsid() < 0) _exit(126);
  // Opened by a session leader without a terminal, it becomes the
  // controlling one; TIOCSCTTY says so where that is not the default.
  int fd = ::open(terminal, O_RDWR);
  if (fd < 0 || ::ioctl(fd, TIOCSCTTY, 0) < 0) _exit(126);
  for (int stream = 0; stream < 3; ++stream) {
    if (::dup2(fd, stream) < 0) _exit(126);
  }
  // An fd of 0 to 2 is itself one of the streams and must stay open.
  if (fd > 2) ::close(fd);
  struct sigaction defaults {};
  defaults.sa_handler = SIG_DFL;
  // Ignored signals stay ignored across execve, so the program would inherit that from the test
  // process.
  for (int signal : {SIGINT, SIGTSTP, SIGQUIT, SIGPIPE, SIGTTIN, SIGTTOU, SIGHUP})
    ::sigaction(signal, &defaults, nullptr);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  if (::chdir(directory) != 0) _exit(126);
  ::execve(argv[0], argv, envp);
  // Reached only when execve fails; 126 marks a failed setup step instead.
  _exit(127);
}

// A program ended by SIGKILL (9) gives 137.
int statusOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

}  // namespace

PseudoTerminal::PseudoTerminal(const std::vector<std::string>& command,
                               const std::map<std::string, std::string>& environment,
                               const std::string& workingDirectory) {
  // Close-on-exec keeps the program from holding the master side itself, which would stop hangUp
  // from hanging up its terminal.
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) fail("posix_openpt");
  if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) fail("grantpt");
  char terminal[128];
  if (::ptsname_r(master_, terminal, sizeof terminal) != 0) fail("ptsname");
  struct winsize size {};
  size.ws_col = 80;
  size.ws_row = 24;
  ::ioctl(master_, TIOCSWINSZ, &size);

  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> entries;
  for (const auto& [name, value] : environment) entries.push_back(name + "=" + value);
  std::vector<char*> envp;
  // Pointers are taken only once entries is complete, since growing it can move the strings.
  for (std::string& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);

  pid_ = ::fork();
  if (pid_ < 0) fail("fork");
  if (pid_ == 0) runOnTerminal(terminal, argv.data(), envp.data(), workingDirectory.c_str());
}

PseudoTerminal::~PseudoTerminal() {
  // A reaped pid may already belong to another process, so it must not be signalled.
  if (!exitStatus_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) ::close(master_);
}

void PseudoTerminal::hangUp() {
  ::close(master_);
  // Keeps the destructor from closing a descriptor number that may be in use again.
  master_ = -1;
}

void PseudoTerminal::resize(int columns, int rows) {
  struct winsize size {};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  if (::ioctl(master_, TIOCSWINSZ, &size) != 0) fail("TIOCSWINSZ");
  ::kill(pid_, SIGWINCH);
}

void PseudoTerminal::type(std::string_view keys) {
  while (!keys.empty()) {
    ssize_t written = ::write(master_, keys.data(), keys.size());
    if (written < 0 && errno != EINTR) fail("write to the terminal");
    if (written > 0) keys.remove_prefix(static_cast<std::size_t>(written));
  }
}

bool PseudoTerminal::waitForOutput(std::string_view text, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  // Searches everything gathered so far, so text that came earlier or was split between two reads
  // is found, even with a zero timeout.
  while (output_.find(text) == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    struct pollfd ready {
      master_, POLLIN, 0
    };
    int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return false;
    char buffer[4096];
    ssize_t got = ::read(master_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;  // EIO once every process has closed the terminal
    output_.append(buffer, static_cast<std::size_t>(got));
  }
  return true;
}

// A child's end is reported only through waitpid, so it is polled.
std::optional<int> PseudoTerminal::waitForExit(std::chrono::milliseconds timeout) {
  waitUntil(
      [&] {
        int status = 0;
        // A reaped child cannot be waited for again. While it still runs waitpid gives 0, which is
        // not pid_, so the status stays empty.
        pid_t changed = exitStatus_ ? 0 : ::waitpid(pid_, &status, WNOHANG);
        if (changed < 0) fail("waitpid");
        if (changed == pid_) exitStatus_ = statusOf(status);
        return exitStatus_.has_value();
      },
      timeout);
  return exitStatus_;
}

}  // namespace testing_support
