/*
 * Converts text between UTF-8 and UTF-16 for Win32 calls, and turns system error codes and
 * security identifiers into UTF-8 text. fromWide is the common exit: paths, system messages and
 * SID strings all pass through it. lastErrorText and fileFailure both build on errorText, while
 * processUserSid hands the SID found in a process token to sidText.
 */
#include "platform/wide_windows.h"
// After windows.h, which it needs.
#include <sddl.h>

#include <vector>

#include "platform/fs.h"

namespace platform::windows {

std::wstring toWide(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // The first call has no output buffer and only returns the length in UTF-16 units; the second
  // fills a string of exactly that size. An empty text has returned by now because the API treats
  // a zero size as an error.
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string fromWide(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
  return narrow;
}

std::string utf8(const std::filesystem::path& path) { return fromWide(path.native()); }

std::string errorText(DWORD error) {
  wchar_t* message = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
      MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  std::wstring text = length == 0 ? L"" : std::wstring(message, length);
  LocalFree(message);
  // System messages usually end in a full stop and a line break, which would look wrong inside a
  // longer message. If nothing is left, the number stands in for the text, as in "error 12345".
  while (!text.empty() &&
         (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' || text.back() == L'.')) {
    text.pop_back();
  }
  return text.empty() ? "error " + std::to_string(error) : fromWide(text);
}

std::string lastErrorText() { return errorText(GetLastError()); }

bool isInUse(DWORD error) { return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION; }

IoFailure fileFailure(const std::string& message, DWORD error) {
  return IoFailure(isInUse(error) ? kAccessDeniedException : kIOException, message + ": " + errorText(error));
}

std::string sidText(PSID sid) {
  wchar_t* text = nullptr;
  if (!ConvertSidToStringSidW(sid, &text)) return {};
  std::string result = fromWide(text);
  LocalFree(text);
  return result;
}

std::string processUserSid(HANDLE process) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return {};
  OwnedHandle owned(token);
  DWORD size = 0;
  // This call is expected to fail; it is made for the byte count it stores in size. User.Sid
  // points into buffer, so the SID must be turned into text while buffer is alive.
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> buffer(size);
  if (size == 0 || !GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) return {};
  return sidText(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid);
}

}  // namespace platform::windows
