/*
 * Asks PowerShell for Windows known-folder paths by running an encoded script and reading one
 * output line per folder. winDirs builds the script once, tries the directories on Path, and turns
 * to the standard install locations when Path is absent or yields no usable run. An input/output
 * failure moves the search to the next executable, while other failures end it. Output lines are
 * matched to folder identifiers by position, so the script's call order must be kept.
 */
#include "dirizada/paths/shaded/dirs/impl/windows_power_shell.h"

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "platform/base64.h"
#include "platform/char_class.h"
#include "platform/env.h"
#include "platform/failure.h"
#include "platform/process.h"
#include "platform/properties.h"
#include "platform/text.h"

namespace dirizada::paths::shaded::dirs::impl {
namespace {

// Opens a script block that encodedCommand closes with "}" after its calls. The number of UTF-16
// units has to be a multiple of three, since each takes two bytes; otherwise Base64 padding would
// land in the middle of the joined command. The closing "@ must stay at the start of its line, as
// PowerShell requires for a here-string.
constexpr const char* kPrefix = R"(& {
[Console]::OutputEncoding = [System.Text.Encoding]::UTF8
Add-Type @"
using System;
using System.Runtime.InteropServices;
public class Dir {
  [DllImport("shell32.dll")]
  private static extern int SHGetKnownFolderPath([MarshalAs(UnmanagedType.LPStruct)] Guid rfid, uint dwFlags, IntPtr hToken, out IntPtr pszPath);
  public static string GetKnownFolderPath(string rfid) {
    IntPtr pszPath;
    if (SHGetKnownFolderPath(new Guid(rfid), 0, IntPtr.Zero, out pszPath) != 0) return "";
    string path = Marshal.PtrToStringUni(pszPath);
    Marshal.FreeCoTaskMem(pszPath);
    return path;
  }
}
"@
)";

// The prefix's UTF-16LE form is a multiple of three bytes long, so its Base64
// text ends cleanly and a call's own part can be encoded and appended alone.
const std::string& encodedPrefix() {
  static const std::string encoded = WindowsPowerShell::toUTF16LEBase64(kPrefix);
  return encoded;
}

std::string joinPath(const std::string& directory, const char* name) {
  return (std::filesystem::path(directory) / name).string();
}

}  // namespace

PowerShellContext PowerShellContext::process() {
  PowerShellContext context;
  // These hooks look values up when they are called, so later changes to the environment or
  // properties are seen.
  context.getEnv = [](const std::string& name) { return platform::getEnv(name); };
  context.getProperty = [](const std::string& name) { return platform::Properties::process().get(name); };
  context.pathListSeparator = platform::pathListSeparator();
  context.run = [](std::size_t expectedLines, const std::vector<std::string>& command) {
    return runCommands(expectedLines, command);
  };
  return context;
}

WindowsPowerShell::WindowsPowerShell(PowerShellContext context) : context_(std::move(context)) {}

const std::string& WindowsPowerShell::scriptPrefix() {
  static const std::string prefix = kPrefix;
  return prefix;
}

std::string WindowsPowerShell::toUTF16LEBase64(const std::string& text) {
  std::vector<std::uint8_t> bytes;
  for (const char16_t unit : platform::toUtf16(text)) {
    // Low byte first, as -EncodedCommand expects: "A" becomes the bytes 41 00 and encodes to
    // "QQA=".
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return platform::base64Encode(bytes);
}

std::string WindowsPowerShell::encodedCommand(const std::vector<std::string>& folderIds) {
  std::string calls;
  // Each call's return value is printed on its own line, an empty one if the lookup fails, so
  // later answers keep their positions.
  for (const auto& id : folderIds) calls += "[Dir]::GetKnownFolderPath(\"" + id + "\")\n";
  calls += "}";
  return encodedPrefix() + toUTF16LEBase64(calls);
}

bool WindowsPowerShell::debug() const {
  // The variable must be exactly "true", while the property is compared without regard to case.
  if (context_.getEnv("DIRIZADA_DIRECTORIES_POWERSHELL_DEBUG") == "true") return true;
  const auto property = context_.getProperty("dirizada.directories.powershell-debug");
  return property && platform::equalsIgnoreCaseWord(*property, u"true");
}

Lines WindowsPowerShell::runWinCommands(std::size_t expectedLines, const std::vector<std::string>& directories,
                                        const std::string& encoded) const {
  std::exception_ptr firstFailure;
  for (const auto& directory : directories) {
    // Both names are tried in one directory before the next directory, so directory order outranks
    // the preference for powershell.exe.
    for (const char* name : {"powershell.exe", "pwsh.exe"}) {
      const std::string executable = joinPath(directory, name);
      std::error_code ignored;
      // The error_code overload makes a directory that cannot be examined count as lacking the
      // executable, instead of throwing and ending the search.
      if (!std::filesystem::exists(executable, ignored)) continue;
      const std::vector<std::string> command{executable, "-NoProfile", "-EncodedCommand", encoded};
      if (debug()) {
        std::string line = "Running command";
        for (const auto& word : command) line += " " + word;
        std::cerr << line << '\n';
      }
      try {
        return context_.run(expectedLines, command);
      } catch (const platform::IoFailure&) {
        // The search goes on, but the first failure is the one reported if no later candidate
        // succeeds.
        if (!firstFailure) firstFailure = std::current_exception();
      }
    }
  }
  if (firstFailure) std::rethrow_exception(firstFailure);
  // Reached when none of the directories held either executable, including when the list is empty.
  throw platform::ioFailure("no directories");
}

Lines WindowsPowerShell::windowsFallback(std::size_t expectedLines, const std::string& encoded) const {
  std::vector<std::string> candidates{context_.getEnv("SystemRoot").value_or("C:\\Windows") +
                                      "\\System32\\WindowsPowerShell\\v1.0\\"};
  std::error_code error;
  // If the folder cannot be opened, the loop body does not run and the system location remains the
  // sole candidate; an error during iteration ends the scan but keeps the entries already
  // collected.
  for (std::filesystem::directory_iterator entries(context_.programFilesPowerShell, error), end;
       !error && entries != end; entries.increment(error)) {
    candidates.push_back(entries->path().string());
  }
  try {
    return runWinCommands(expectedLines, candidates, encoded);
  } catch (const platform::IoFailure&) {
    // Replaces the low-level failure with one that explains the whole search, keeping the original
    // as its cause.
    throw platform::Failure(platform::kRuntimeException,
                            "Couldn't find pwsh.exe or powershell.exe on path or in default system locations",
                            std::current_exception());
  }
}

std::vector<std::optional<std::string>> WindowsPowerShell::winDirs(const std::vector<std::string>& folderIds) {
  const std::string encoded = encodedCommand(folderIds);
  const auto path = context_.getEnv("Path");
  if (!path) return windowsFallback(folderIds.size(), encoded);
  try {
    return runWinCommands(folderIds.size(), platform::split(*path, context_.pathListSeparator), encoded);
  } catch (const platform::IoFailure&) {
    // Called from within the handler, so a failure of the fallback goes straight to the caller.
    return windowsFallback(folderIds.size(), encoded);
  }
}

Lines runCommands(std::size_t expectedLines, const std::vector<std::string>& command,
                  std::chrono::milliseconds timeout) {
  platform::ProcessSpec spec;
  spec.command = command;
  // With null input the child cannot wait for typed text, and discarding error output keeps
  // diagnostics out of the lines parsed as paths.
  spec.stdIn = platform::Redirect::null();
  spec.stdErr = platform::Redirect::null();
  const auto complete = [expectedLines](std::string_view output) {
    // Newlines are counted rather than lines, so a last path still lacking its terminator does not
    // count as complete.
    return static_cast<std::size_t>(std::count(output.begin(), output.end(), '\n')) >= expectedLines;
  };
  const auto run = platform::runAndCaptureUntil(spec, complete, timeout);
  const auto lines = platform::readLines(platform::decodeUtf8Replacing(run.output));
  // Entries start as none, so with three expected and two lines read the third stays none; surplus
  // lines are ignored.
  Lines answers(expectedLines);
  for (std::size_t i = 0; i < expectedLines && i < lines.size(); ++i) answers[i] = lines[i];
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  // The script switches the console to UTF-8, and a byte order mark at the start of the output
  // would otherwise become part of the first path.
  if (!answers.empty() && answers[0] && answers[0]->starts_with(kByteOrderMark)) {
    answers[0]->erase(0, kByteOrderMark.size());
  }
  return answers;
}

}  // namespace dirizada::paths::shaded::dirs::impl
