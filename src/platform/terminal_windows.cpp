#include "platform/terminal.h"
#include "platform/wide_windows.h"

namespace platform {
namespace {

bool isConsole(DWORD stream) {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(stream), &mode) != 0;
}

// The visible window of the console's screen buffer, not the whole buffer.
std::optional<TerminalSize> windowSizeOf(HANDLE console) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(console, &info)) return std::nullopt;
  return TerminalSize{static_cast<short>(info.srWindow.Right - info.srWindow.Left) + 1,
                      static_cast<short>(info.srWindow.Bottom - info.srWindow.Top) + 1};
}

// The console this process is attached to, whatever its standard streams are.
HANDLE openConsoleOutput() {
  return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_EXISTING, 0, nullptr);
}

}  // namespace

bool stdinAndStdoutAreTerminals() { return isConsole(STD_INPUT_HANDLE) && isConsole(STD_OUTPUT_HANDLE); }

std::optional<TerminalSize> standardOutputSize() { return windowSizeOf(GetStdHandle(STD_OUTPUT_HANDLE)); }

std::optional<TerminalSize> standardErrorSize() { return windowSizeOf(GetStdHandle(STD_ERROR_HANDLE)); }

std::optional<TerminalSize> windowsConsoleSize() { return standardOutputSize(); }

bool controllingTerminalDeviceExists() { return windows::OwnedHandle(openConsoleOutput()).valid(); }

std::optional<TerminalSize> controllingTerminalSize() {
  windows::OwnedHandle console(openConsoleOutput());
  if (!console.valid()) return std::nullopt;
  const auto size = windowSizeOf(console.get());
  if (!size || size->columns <= 0 || size->rows <= 0) return std::nullopt;
  return size;
}

// A console reports resizes as input records, not as a signal; nobody is told.
bool watchWindowResizes() { return false; }

std::uint64_t windowResizeCount() { return 0; }

}  // namespace platform
