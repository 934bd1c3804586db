/*
 * Starts children by fork and exec and follows them by pid. A close-on-exec pipe tells the parent
 * how the start went: a successful exec closes it, so the parent reads end of file, while a failed
 * step in the child writes its errno there. isAlive and waitFor both reap a child and record the
 * result in exitStatus_, after which no wait or kill uses the pid again, since the system may have
 * given it to another process.
 */
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include "platform/failure.h"
#include "platform/interrupted_posix.h"
#include "platform/process.h"

extern char** environ;

namespace platform {
namespace {

// Takes errno first, since the write may change it. _exit skips the exit handlers and the buffered
// output that fork copied from the parent.
[[noreturn]] void childFail(int reportFd) {
  int error = errno;
  ssize_t ignored = ::write(reportFd, &error, sizeof error);
  (void)ignored;
  _exit(127);
}

// With first 3 and keep 7 this closes 3 to 6, then 8 and up; with keep equal to first the lower
// range is empty and is skipped.
void closeFrom(int first, int keep) {
  // Everything above 2 except the error-report pipe; close_range is one call.
  if (keep > first) ::syscall(SYS_close_range, first, keep - 1, 0);
  ::syscall(SYS_close_range, keep + 1, UINT_MAX, 0);
}

// Opens one redirect target in the child; -1 to keep the inherited stream.
int openTarget(const Redirect& redirect, int stream, int pipeReadEnd) {
  switch (redirect.kind) {
    case Redirect::Kind::Inherit:
      return -1;
    case Redirect::Kind::Null:
      return ::open("/dev/null", stream == 0 ? O_RDONLY : O_WRONLY);
    case Redirect::Kind::File:
      return stream == 0 ? ::open(redirect.path.c_str(), O_RDONLY)
                         : ::open(redirect.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    case Redirect::Kind::Pipe:
      return pipeReadEnd;
    case Redirect::Kind::Output:
      return 1;  // standard output is already in place: streams are set up in order
  }
  return -1;
}

}  // namespace

Process::Process(std::int64_t pid, bool child, int stdinPipe) : pid_(pid), child_(child), stdinPipe_(stdinPipe) {}

Process::~Process() {
  if (stdinPipe_ >= 0) ::close(stdinPipe_);
}

std::shared_ptr<Process> Process::start(const ProcessSpec& spec) {
  if (spec.command.empty()) throw ioFailure("Cannot start a process without a command");
  // The argument and environment arrays are built before the fork, since allocating memory in the
  // child is not async-signal-safe.
  std::vector<char*> argv;
  for (const auto& word : spec.command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> envText;
  std::vector<char*> envp;
  if (spec.environment) {
    for (const auto& [name, value] : *spec.environment) envText.push_back(name + "=" + value);
    // Pointers are taken only once envText is complete, because growing it could move the strings.
    for (auto& entry : envText) envp.push_back(entry.data());
    envp.push_back(nullptr);
  }
  char** childEnv = spec.environment ? envp.data() : environ;

  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) throw ioFailure(std::string("pipe: ") + std::strerror(errno));
  int input[2] = {-1, -1};
  if (spec.stdIn.kind == Redirect::Kind::Pipe && ::pipe2(input, O_CLOEXEC) != 0) {
    ::close(report[0]);
    ::close(report[1]);
    throw ioFailure(std::string("pipe: ") + std::strerror(errno));
  }

  pid_t pid = ::fork();
  if (pid == 0) {
    // Only async-signal-safe calls from here on.
    const Redirect* redirects[3] = {&spec.stdIn, &spec.stdOut, &spec.stdErr};
    for (int stream = 0; stream < 3; ++stream) {
      int target = openTarget(*redirects[stream], stream, input[0]);
      // Inherit also yields -1, so it has to be passed over before a negative target is taken for
      // a failure.
      if (redirects[stream]->kind == Redirect::Kind::Inherit) continue;
      if (target < 0 || ::dup2(target, stream) < 0) childFail(report[1]);
    }
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    ::sigaction(SIGPIPE, &defaults, nullptr);
    // An exec keeps the signal mask, so signals blocked in the calling thread would stay blocked
    // in the new program.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (spec.newSession && ::setsid() < 0) childFail(report[1]);
    if (!spec.workingDirectory.empty() && ::chdir(spec.workingDirectory.c_str()) != 0) childFail(report[1]);
    closeFrom(3, report[1]);
    ::execvpe(argv[0], argv.data(), childEnv);
    childFail(report[1]);
  }
  // Saved before the closes can change errno. The parent must also drop its own writing end of the
  // report pipe, or the read below would never meet end of file.
  int forkError = errno;
  ::close(report[1]);
  if (input[0] >= 0) ::close(input[0]);
  if (pid < 0) {
    ::close(report[0]);
    if (input[1] >= 0) ::close(input[1]);
    throw ioFailure(std::string("Cannot run program \"") + spec.command[0] + "\": " + std::strerror(forkError));
  }
  int childError = 0;
  const ssize_t got = posix::retryInterrupted([&] { return ::read(report[0], &childError, sizeof childError); });
  ::close(report[0]);
  // A whole int means the child failed before or at exec and is exiting, so it is reaped here and
  // leaves no zombie.
  if (got == static_cast<ssize_t>(sizeof childError)) {
    ::waitpid(pid, nullptr, 0);
    if (input[1] >= 0) ::close(input[1]);
    throw ioFailure(std::string("Cannot run program \"") + spec.command[0] + "\": " + std::strerror(childError));
  }
  return std::shared_ptr<Process>(new Process(pid, true, input[1]));
}

std::shared_ptr<Process> Process::find(std::int64_t pid) {
  if (pid < 0 || !isProcessAlive(pid)) return nullptr;
  return std::shared_ptr<Process>(new Process(pid, false, -1));
}

bool Process::isAlive() {
  if (exitStatus_) return false;
  if (!child_) return isProcessAlive(pid_);
  int status = 0;
  pid_t done = ::waitpid(static_cast<pid_t>(pid_), &status, WNOHANG);
  if (done == 0) return true;
  // The child cannot be waited for, so its status is unknown: it counts as ended, with -1.
  if (done < 0) {
    exitStatus_ = -1;
    return false;
  }
  // An exit with 3 gives 3; an end by SIGKILL, signal 9, gives 128 + 9 = 137.
  exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return false;
}

int Process::waitFor() {
  if (exitStatus_) return *exitStatus_;
  if (!child_) throw ioFailure("Cannot wait for process " + std::to_string(pid_) + ": not a child");
  int status = 0;
  if (posix::retryInterrupted([&] { return ::waitpid(static_cast<pid_t>(pid_), &status, 0); }) < 0) {
    throw ioFailure(std::string("waitpid: ") + std::strerror(errno));
  }
  exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return *exitStatus_;
}

void Process::destroyForcibly() {
  if (!exitStatus_) ::kill(static_cast<pid_t>(pid_), SIGKILL);
}

std::vector<std::string> programArguments(int argc, char** argv) {
  // With argc 0 there is no program name to skip, and starting at argv + 1 would pass the end.
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

std::string currentUserId() { return std::to_string(::getuid()); }

}  // namespace platform
