#pragma once
// The terminal size of the launcher, handed to the daemon (or the one-shot
// JVM) through the file "terminfo" of its run folder: "<columns> <rows>",
// "0 0" without a console or when measuring fails, "78 24" when a console is
// attached but nothing can measure it. A thread named
// "TermInfoPropagatorThread" re-measures every 100 ms and rewrites the file
// only when the text changed.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace brod::launcher {

/// Whether a console is attached and is a terminal; computed once per process.
bool consoleAttached();

/// How the terminal is measured; the real one asks the OS and `tput`.
class TerminalProbe {
 public:
  virtual ~TerminalProbe() = default;
  virtual bool consoleAttached() const = 0;
  /// The native window size as "columns rows"; none when the query fails.
  virtual std::optional<std::string> nativeSize() const = 0;
  /// `tput <capability>` ("cols" or "lines"); throws when it fails. Its error
  /// output goes to our stderr when `showErrors`, else it is discarded.
  virtual int tputDimension(std::string_view capability, bool showErrors) const = 0;

  /// The probe of this process: the terminal on stdin/stdout, and `tput`
  /// from the executable search path with our stdin.
  static std::shared_ptr<const TerminalProbe> system();
};

class TerminalPropagation {
 public:
  /// Decides once whether the native size query is usable (a console is
  /// attached and one trial query succeeds).
  explicit TerminalPropagation(std::shared_ptr<const TerminalProbe> probe);

  /// Deletes a stale "terminfo", creates "sandbox", writes the size once and,
  /// with a console attached, starts the propagator thread (detached; it never
  /// delays exit).
  void prepareBrodRunFolder(const std::filesystem::path& runFolder);
  /// Ends the propagation: once this returns, nothing measures or writes
  /// "terminfo" again (a one-shot run calls it before deleting its run folder).
  void stop();
  /// Measures, and writes "terminfo" when the text differs from the last one.
  void writeTerminalDims(bool tputWorks, const std::filesystem::path& runFolder);
  /// Whether both `tput` queries succeed, their error output discarded.
  bool checkTputExists() const;
  /// The size text now, by the rules above.
  std::string measure(bool tputWorks) const;

  bool nativeTerminalUsable() const;

  /// The process-wide instance over the system probe, made on first use.
  static TerminalPropagation& process();

 private:
  struct State;
  // Shared with the propagator thread, which may outlive this object.
  std::shared_ptr<State> state_;
};

}  // namespace brod::launcher
