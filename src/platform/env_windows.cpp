#include "platform/system_facts.h"
#include "platform/wide_windows.h"

namespace platform::system {

std::optional<std::string> variable(std::string_view name) {
  // The system's look-up, so that names match without regard to case as
  // everywhere else on Windows ("Path" finds PATH).
  const std::wstring wideName = windows::toWide(name);
  std::wstring value(256, L'\0');
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    const DWORD length = GetEnvironmentVariableW(wideName.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (length == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    if (length < value.size()) {
      value.resize(length);
      return windows::fromWide(value);
    }
    value.resize(length);
  }
}

bool sameVariableName(std::string_view first, std::string_view second) {
  const std::wstring wideFirst = windows::toWide(first);
  const std::wstring wideSecond = windows::toWide(second);
  return CompareStringOrdinal(wideFirst.data(), static_cast<int>(wideFirst.size()), wideSecond.data(),
                              static_cast<int>(wideSecond.size()), TRUE) == CSTR_EQUAL;
}

std::map<std::string, std::string> variables() {
  std::map<std::string, std::string> result;
  wchar_t* block = GetEnvironmentStringsW();
  if (block == nullptr) return result;
  for (const wchar_t* entry = block; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
    // Entries such as "=C:=C:\work" hold the working directory of each drive, not variables.
    const wchar_t* equals = entry[0] == L'=' ? nullptr : std::wcschr(entry, L'=');
    if (equals == nullptr) continue;
    result.emplace(windows::fromWide(std::wstring_view(entry, static_cast<std::size_t>(equals - entry))),
                   windows::fromWide(equals + 1));
  }
  FreeEnvironmentStringsW(block);
  return result;
}

}  // namespace platform::system
