#pragma once
// A program running on a pseudo-terminal of its own, as a terminal emulator
// runs a shell: the program leads a new session whose controlling terminal is
// the pseudo-terminal, so keys typed there (Ctrl-C, Ctrl-Z) become signals
// for the terminal's foreground process group, as they do for a user.

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

class PseudoTerminal {
 public:
  /// Starts the program `command[0]` (a path) with exactly `environment`.
  PseudoTerminal(const std::vector<std::string>& command, const std::map<std::string, std::string>& environment,
                 const std::string& workingDirectory);
  /// Ends the program with SIGKILL when it still runs.
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  int pid() const { return pid_; }
  /// Sets the window size and tells the program (SIGWINCH), as a terminal
  /// emulator does when its window is resized.
  void resize(int columns, int rows);
  /// Sends the bytes as keys typed on the terminal.
  void type(std::string_view keys);
  /// Closes the terminal, as closing its window does: its session is hung up.
  void hangUp();
  /// Reads what the program shows until it holds `text`; false when the
  /// terminal closes or `timeout` passes first.
  bool waitForOutput(std::string_view text, std::chrono::milliseconds timeout);
  const std::string& output() const { return output_; }
  /// The program's exit status, or 128 + the signal that ended it; none
  /// when it still runs after `timeout`.
  std::optional<int> waitForExit(std::chrono::milliseconds timeout);

 private:
  int master_ = -1;
  int pid_ = -1;
  std::optional<int> exitStatus_;
  std::string output_;
};

}  // namespace testing_support
