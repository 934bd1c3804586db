#pragma once
// The terminal size through direct console calls, without starting a process.

#include <cstdint>
#include <string>

namespace dirizada::windows_helper {

struct TerminalSize {
  std::int32_t width = 0;
  std::int32_t height = 0;

  bool operator==(const TerminalSize&) const = default;
  /// "TerminalSize{width=W, height=H}".
  std::string toString() const;
};

struct NativeTerminal {
  /// The size of the terminal on standard output: WindowsTerm's where
  /// "os.name" names Windows, UnixTerm's elsewhere.
  static TerminalSize getSize();
};

struct WindowsTerm {
  /// The visible window of the console on standard output; 1 by 1 when
  /// standard output is no console. A system without the Windows console
  /// raises a link failure.
  static TerminalSize getSize();
};

struct UnixTerm {
  /// The window size of standard output (flag set) or standard error; 0 by 0
  /// when the request fails.
  static TerminalSize getSize(bool standardOutput);
};

}  // namespace dirizada::windows_helper
