#include "dirizada/windows_helper/native_terminal.h"

#include <algorithm>
#include <cctype>

#include "platform/properties.h"
#include "platform/terminal.h"

namespace dirizada::windows_helper {
namespace {

// "os.name" names only ASCII letters on every system that reports it.
bool runsOnWindows() {
  static const bool windows = [] {
    std::string name = platform::Properties::process().getOr("os.name", "");
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name.find("windows") != std::string::npos;
  }();
  return windows;
}

}  // namespace

std::string TerminalSize::toString() const {
  return "TerminalSize{width=" + std::to_string(width) + ", height=" + std::to_string(height) + "}";
}

TerminalSize UnixTerm::getSize(bool standardOutput) {
  const auto size = standardOutput ? platform::standardOutputSize() : platform::standardErrorSize();
  if (!size) return TerminalSize{};
  return TerminalSize{size->columns, size->rows};
}

TerminalSize WindowsTerm::getSize() {
  // A failed console call leaves its zeroed window in place, which spans
  // one column and one row.
  const auto size = platform::windowsConsoleSize();
  if (!size) return TerminalSize{1, 1};
  return TerminalSize{size->columns, size->rows};
}

TerminalSize NativeTerminal::getSize() { return runsOnWindows() ? WindowsTerm::getSize() : UnixTerm::getSize(true); }

}  // namespace dirizada::windows_helper
