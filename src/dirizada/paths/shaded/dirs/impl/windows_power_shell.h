#pragma once
// The Windows known folders through PowerShell: a short script calls the
// shell's known-folder function and prints one folder per line.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dirizada/paths/shaded/dirs/impl/windows.h"

namespace dirizada::paths::shaded::dirs::impl {

using Lines = std::vector<std::optional<std::string>>;

/// What the provider reads of the process; tests bring their own.
struct PowerShellContext {
  std::function<std::optional<std::string>(const std::string&)> getEnv;
  std::function<std::optional<std::string>(const std::string&)> getProperty;
  char pathListSeparator = ':';
  /// The folder "C:\Program Files\Powershell" whose entries are the last candidates.
  std::string programFilesPowerShell = "C:\\Program Files\\Powershell";
  /// Runs a command and gives up to that many lines of its standard output.
  std::function<Lines(std::size_t, const std::vector<std::string>&)> run;

  static PowerShellContext process();
};

class WindowsPowerShell : public Windows {
 public:
  explicit WindowsPowerShell(PowerShellContext context = PowerShellContext::process());

  std::vector<std::optional<std::string>> winDirs(const std::vector<std::string>& folderIds) override;

  /// The first "powershell.exe" or "pwsh.exe" found in the directories, in
  /// order, run with the encoded command.
  Lines runWinCommands(std::size_t expectedLines, const std::vector<std::string>& directories,
                       const std::string& encodedCommand) const;
  /// runWinCommands over the default installation places.
  Lines windowsFallback(std::size_t expectedLines, const std::string& encodedCommand) const;
  /// Whether diagnostic lines are written to standard error.
  bool debug() const;

  /// The Base64 text of the whole script for the identifiers.
  static std::string encodedCommand(const std::vector<std::string>& folderIds);
  /// The standard Base64 text of the text's UTF-16LE bytes.
  static std::string toUTF16LEBase64(const std::string& text);
  /// The script's fixed opening, defining the known-folder lookup.
  static const std::string& scriptPrefix();

 private:
  PowerShellContext context_;
};

/// How long a PowerShell run may take: it compiles the script's class first,
/// which takes seconds, but one that hangs must not hold the caller for ever.
inline constexpr std::chrono::milliseconds kPowerShellTimeout{30000};

/// The lines a command writes to standard output, up to `expectedLines`;
/// missing lines are none and a leading byte-order mark is dropped. The
/// command is ended as soon as those lines are written, or when `timeout`
/// passes first.
Lines runCommands(std::size_t expectedLines, const std::vector<std::string>& command,
                  std::chrono::milliseconds timeout = kPowerShellTimeout);

}  // namespace dirizada::paths::shaded::dirs::impl
