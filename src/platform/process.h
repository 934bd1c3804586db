#pragma once
// Child processes and process ids. A child is started by fork and exec: only
// descriptors 0 to 2 reach it, and SIGPIPE is back at its default there.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// Where one standard stream of a child goes.
struct Redirect {
  enum class Kind { Inherit, Null, File, Pipe, Output };
  Kind kind = Kind::Inherit;
  std::string path;  // for File: created or emptied when the child starts

  static Redirect inherit() { return {}; }
  static Redirect null() { return {Kind::Null, {}}; }
  static Redirect file(std::string path) { return {Kind::File, std::move(path)}; }
  /// Standard input only: a pipe whose writing end the parent keeps.
  static Redirect pipe() { return {Kind::Pipe, {}}; }
  /// Standard error only: the same place as standard output.
  static Redirect output() { return {Kind::Output, {}}; }
};

struct ProcessSpec {
  std::vector<std::string> command;                               // the program (looked up in PATH), then its arguments
  std::optional<std::map<std::string, std::string>> environment;  // none: inherit ours
  std::string workingDirectory;                                   // empty: inherit ours
  Redirect stdIn;
  Redirect stdOut;
  Redirect stdErr;
  /// In a session of its own, without a controlling terminal: for a child
  /// that outlives us, which the keys typed on our terminal (Ctrl-C, Ctrl-Z)
  /// and its hang-up must not reach.
  bool newSession = false;
};

class Process {
 public:
  /// Starts a child; throws an input/output Failure with the system's reason.
  static std::shared_ptr<Process> start(const ProcessSpec& spec);
  /// A live process with that id, not necessarily our child; none when there is none.
  static std::shared_ptr<Process> find(std::int64_t pid);
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  std::int64_t pid() const { return pid_; }
  /// For a child, false once it has ended (and it is then reaped).
  bool isAlive();
  /// Waits for a child to end: its exit status, or 128 + the signal that ended it.
  int waitFor();
  /// Ends the process with SIGKILL.
  void destroyForcibly();

 private:
  Process(std::int64_t pid, bool child, int stdinPipe);
  std::int64_t pid_;
  bool child_;
  int stdinPipe_;
  std::optional<int> exitStatus_;
  // Where the system names a process by a handle (Windows), that handle:
  // it keeps the id from being reused while we hold it.
  std::intptr_t handle_ = 0;
};

struct CapturedRun {
  int exitStatus = 0;
  std::string output;
};
/// Runs a child to its end with its standard output captured (the ProcessSpec's
/// stdOut is ignored); throws an input/output Failure when it cannot start.
CapturedRun runAndCapture(const ProcessSpec& spec);
/// As runAndCapture, but only until `enough` holds for the output so far or
/// `timeout` passes: a child still running then is ended (destroyForcibly),
/// and its exit status is -1.
CapturedRun runAndCaptureUntil(const ProcessSpec& spec, const std::function<bool(std::string_view)>& enough,
                               std::chrono::milliseconds timeout);

/// Whether a process with this id runs. A child of ours that has ended counts
/// as ended before it is reaped. Another parent's zombie counts as running:
/// telling it apart means reading /proc/<pid>/stat, which the kernel builds by
/// walking every thread of the process (dozens in a JVM), and a zombie holds
/// no locks, so lock holders never need the distinction.
bool isProcessAlive(std::int64_t pid);
/// The program's arguments (without its name) as UTF-8: `argv` itself on
/// POSIX systems; on Windows the wide command line, since `argv` is in the
/// ANSI code page there and loses what that cannot show.
std::vector<std::string> programArguments(int argc, char** argv);
/// The absolute path of the running executable. Throws a Failure when unknown.
std::string executablePath();
/// Makes executablePath() answer `path` from now on, unless adopted before:
/// a module that carries its own copy of this layer takes its host's.
void adoptExecutablePath(std::string path);
/// The real user of this process as text: the uid on POSIX systems, the
/// security identifier ("S-1-5-21-...") on Windows.
std::string currentUserId();

}  // namespace platform
