#pragma once
// Front ends over the native helper library for the three calls the resolver
// makes: a user environment variable, a known folder, the console size.

#include <optional>
#include <string>

#include "dirizada/windows_helper/native_terminal.h"

namespace dirizada::windows_helper {

struct WindowsEnvironmentVariables {
  /// The user environment variable's value, none when the library reports
  /// nothing; an answer starting with "E" raises an I/O failure.
  static std::optional<std::string> get(const std::string& name);
};

struct WindowsKnownFolders {
  /// The library's answer for an identifier in braces, unchanged.
  static std::string knownFolderPath(const std::string& folderId);
};

struct WindowsAnsiTerminal {
  /// The console size from the library's "columns:rows" answer.
  static TerminalSize terminalSize();
  /// The reading of one such answer.
  static TerminalSize parseTerminalSize(const std::string& answer);
};

}  // namespace dirizada::windows_helper
