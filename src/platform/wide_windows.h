#pragma once
// UTF-8 and UTF-16 at the Win32 boundary, and the system's error texts. The
// rest of the program holds every text as UTF-8; the wide ("W") calls take
// UTF-16, so no text depends on the ANSI code page. For the platform layer's
// Windows implementation files only.

#include <windows.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "platform/failure.h"

namespace platform::windows {

std::wstring toWide(std::string_view text);
std::string fromWide(std::wstring_view text);
/// A path's text as UTF-8, whatever the code page.
std::string utf8(const std::filesystem::path& path);
/// The system's message for an error code (GetLastError, WSAGetLastError).
std::string errorText(DWORD error);
/// The message for GetLastError(), read at once.
std::string lastErrorText();
/// Whether the error is how Windows refuses a file that is in use: open in
/// another program without the sharing asked for, or being deleted.
bool isInUse(DWORD error);
/// An IoFailure of the message, ": " and the system's reason; typed
/// kAccessDeniedException when the file is in use, so callers may try again.
IoFailure fileFailure(const std::string& message, DWORD error);

/// A security identifier as text ("S-1-5-21-..."); empty when it cannot be shown.
std::string sidText(PSID sid);
/// The user a process runs as, as sidText gives it; empty when it cannot be
/// asked (the process has ended, or belongs to a user we may not ask about).
std::string processUserSid(HANDLE process);
/// What an elevated administrator's new files and folders belong to.
inline constexpr std::string_view kAdministratorsSid = "S-1-5-32-544";

/// Closes a handle on every path out of a scope.
class OwnedHandle {
 public:
  explicit OwnedHandle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  ~OwnedHandle() { reset(); }
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }
  void reset(HANDLE handle = INVALID_HANDLE_VALUE) {
    if (valid()) CloseHandle(handle_);
    handle_ = handle;
  }

 private:
  HANDLE handle_;
};

}  // namespace platform::windows
