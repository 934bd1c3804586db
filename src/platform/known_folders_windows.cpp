/*
 * Answers two per-user questions through Windows calls: the path of a known folder by its GUID,
 * and a variable stored under the Environment key of HKEY_CURRENT_USER. Both functions pass wide
 * text to the system, convert the answer back, and throw when a call fails; only a variable that
 * is not found gives none.
 */
#include <windows.h>
// After windows.h, which they need.
#include <objbase.h>
#include <shlobj.h>

#include "platform/failure.h"
#include "platform/known_folders.h"
#include "platform/wide_windows.h"

namespace platform {

std::string knownFolderPath(std::string_view id) {
  std::string braced(id);
  // CLSIDFromString reads a GUID text only with its braces.
  if (braced.empty() || braced.front() != '{') braced = "{" + braced + "}";
  GUID folder{};
  if (FAILED(CLSIDFromString(windows::toWide(braced).c_str(), &folder))) {
    throw ioFailure("Not a known-folder identifier: " + std::string(id));
  }
  wchar_t* path = nullptr;
  const HRESULT result = SHGetKnownFolderPath(folder, KF_FLAG_DEFAULT, nullptr, &path);
  std::string text = SUCCEEDED(result) ? windows::fromWide(path) : std::string();
  // The path must be freed whether or not the call succeeded, so this comes after the conversion
  // and before the throw; freeing null does nothing.
  CoTaskMemFree(path);
  if (FAILED(result)) {
    throw ioFailure("Cannot get the known folder " + braced + ": " +
                    windows::errorText(static_cast<DWORD>(HRESULT_CODE(result))));
  }
  return text;
}

std::optional<std::string> userEnvironmentVariable(std::string_view name) {
  const std::wstring wideName = windows::toWide(name);
  // Values stored as expandable strings keep their %references%, as the
  // environment of a new session would see them before expansion.
  const DWORD flags = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND;
  DWORD size = 0;
  // Without a buffer the call only reports the size, in bytes.
  LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, L"Environment", wideName.c_str(), flags, nullptr, nullptr, &size);
  if (status == ERROR_FILE_NOT_FOUND) return std::nullopt;
  std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
  if (status == ERROR_SUCCESS) {
    size = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    status = RegGetValueW(HKEY_CURRENT_USER, L"Environment", wideName.c_str(), flags, nullptr, value.data(), &size);
  }
  // The variable may have been removed between the two calls.
  if (status == ERROR_FILE_NOT_FOUND) return std::nullopt;
  if (status != ERROR_SUCCESS) {
    throw ioFailure("Error getting user environment variable " + std::string(name) + ": " +
                    windows::errorText(static_cast<DWORD>(status)));
  }
  // The size counts the terminating null and the buffer has a spare character, so the text is cut
  // at its first null.
  value.resize(wcsnlen(value.c_str(), value.size()));
  return windows::fromWide(value);
}

}  // namespace platform
