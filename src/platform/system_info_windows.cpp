/*
 * Collects the Windows values that seed the property store, with the account's home and name in a
 * call of their own. A query that fails yields a fallback value, so its key is still present in
 * the map.
 */
#include <windows.h>
// After windows.h, which it needs.
#include <lmcons.h>

#include "platform/failure.h"
#include "platform/fs.h"
#include "platform/known_folders.h"
#include "platform/system_info.h"
#include "platform/wide_windows.h"

namespace platform {
namespace {

constexpr std::string_view kProfileFolder = "5E6C858F-0E22-4760-9AFE-EA3317B67173";

// The version the kernel reports: GetVersionEx answers what the program's
// manifest says it was written for, not what runs.
RTL_OSVERSIONINFOW systemVersion() {
  RTL_OSVERSIONINFOW version{};
  // RtlGetVersion reads this size to learn which structure it was given, so it must be set before
  // the call.
  version.dwOSVersionInfoSize = sizeof version;
  using RtlGetVersion = LONG(WINAPI*)(RTL_OSVERSIONINFOW*);
  // The handle adds no reference to the module, so there is nothing to release. If the function is
  // not found, the version stays all zero: osName() then gives "Windows NT (unknown)" and
  // "os.version" becomes "0.0".
  if (HMODULE ntdll = GetModuleHandleW(L"ntdll.dll")) {
    if (auto get = reinterpret_cast<RtlGetVersion>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))) {
      get(&version);
    }
  }
  return version;
}

// The JVM's names: Windows 11 is version 10.0 from build 22000 on.
std::string osName(const RTL_OSVERSIONINFOW& version) {
  // Only the build number separates the two: 19045 gives "Windows 10" and 22631 "Windows 11",
  // while "os.version" is "10.0" for both.
  if (version.dwMajorVersion == 10) return version.dwBuildNumber >= 22000 ? "Windows 11" : "Windows 10";
  if (version.dwMajorVersion == 6) {
    switch (version.dwMinorVersion) {
      case 1:
        return "Windows 7";
      case 2:
        return "Windows 8";
      case 3:
        return "Windows 8.1";
    }
  }
  return "Windows NT (unknown)";
}

// Settled when the program is built: an x86-64 build reports "amd64" even when it runs emulated on
// an ARM machine.
std::string osArch() {
#if defined(__aarch64__) || defined(_M_ARM64)
  return "aarch64";
#else
  return "amd64";
#endif
}

// With its trailing backslash, as the JVM reports it.
std::string temporaryDirectory() {
  wchar_t buffer[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
  // On success the length leaves out the terminating null, so it is used as it stands, unlike in
  // userName().
  return length == 0 ? "C:\\Windows\\Temp\\" : windows::fromWide(std::wstring_view(buffer, length));
}

std::string userDir() {
  try {
    return workingDirectory();
  } catch (const IoFailure&) {
    // An unreadable working directory leaves "user.dir" empty instead of stopping the whole store
    // from being built.
    return "";
  }
}

std::string userHome() {
  try {
    return knownFolderPath(kProfileFolder);
  } catch (const IoFailure&) {
    return "?";
  }
}

std::string userName() {
  wchar_t buffer[UNLEN + 1];
  // Goes in as the buffer's capacity and comes back as the count written, including the
  // terminating null. "bob" returns 4, so 3 characters are converted.
  DWORD length = UNLEN + 1;
  if (!GetUserNameW(buffer, &length) || length == 0) return "?";
  return windows::fromWide(std::wstring_view(buffer, length - 1));
}

}  // namespace

std::map<std::string, std::string, std::less<>> standardProperties() {
  const RTL_OSVERSIONINFOW version = systemVersion();
  return {
      {"file.separator", "\\"},
      {"java.class.path", ""},
      {"java.io.tmpdir", temporaryDirectory()},
      {"java.version", "23.0.1"},
      {"line.separator", "\r\n"},
      {"os.arch", osArch()},
      {"os.name", osName(version)},
      {"os.version", std::to_string(version.dwMajorVersion) + "." + std::to_string(version.dwMinorVersion)},
      {"path.separator", ";"},
      {"user.dir", userDir()},
  };
}

std::map<std::string, std::string, std::less<>> userAccountProperties() {
  return {{"user.home", userHome()}, {"user.name", userName()}};
}

// Windows has no GNU C library.
std::optional<std::string> gnuLibcVersion() { return std::nullopt; }

}  // namespace platform
