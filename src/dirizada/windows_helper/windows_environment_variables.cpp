/*
 * Passes requests to the process-wide NativeApi and turns its answers for variables and the
 * terminal size into values or failures; folder paths go through unchanged.
 */
#include "dirizada/windows_helper/windows_environment_variables.h"

#include "dirizada/windows_helper/c_string.h"
#include "dirizada/windows_helper/native_api.h"
#include "platform/failure.h"
#include "platform/text.h"

namespace dirizada::windows_helper {
namespace {

std::int32_t parseDecimal(const std::string& text) {
  const auto value = platform::parseInt(text);
  if (!value) throw platform::Failure(platform::kNumberFormatException, "For input string: \"" + text + "\"");
  return *value;
}

}  // namespace

std::optional<std::string> WindowsEnvironmentVariables::get(const std::string& name) {
  const auto answer = CString::fromC(NativeApi::get()->GetUserEnvironmentVariable(CString::toC(name)));
  // An answer without even a status character reports nothing either.
  if (!answer || answer->empty()) return std::nullopt;
  if (answer->front() == 'E') {
    throw platform::ioFailure("Error getting user environment variable " + name + ": " + answer->substr(1));
  }
  // Any status character other than "E" is dropped unread, so an answer of just that character
  // gives an empty value, not none.
  return answer->substr(1);
}

std::string WindowsKnownFolders::knownFolderPath(const std::string& folderId) {
  return NativeApi::get()->GetKnownFolderPath(folderId);
}

TerminalSize WindowsAnsiTerminal::terminalSize() { return parseTerminalSize(NativeApi::get()->terminalSize()); }

TerminalSize WindowsAnsiTerminal::parseTerminalSize(const std::string& answer) {
  constexpr std::string_view kError = "error:";
  // This test comes before the search for a colon, since "error:" holds one itself and would
  // otherwise be split as if it were a size.
  if (answer.starts_with(kError)) {
    throw platform::ioFailure("Error getting terminal size: " + answer.substr(kError.size()));
  }
  const auto colon = answer.find(':');
  if (colon == std::string::npos) {
    throw platform::Failure(platform::kRuntimeException, "Unexpected output from native method: '" + answer + "'");
  }
  // "120:30" gives width 120 and height 30. The split is at the first colon, so a second one would
  // stay in the height text.
  return TerminalSize{parseDecimal(answer.substr(0, colon)), parseDecimal(answer.substr(colon + 1))};
}

}  // namespace dirizada::windows_helper
