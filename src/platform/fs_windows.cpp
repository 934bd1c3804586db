#define _CRT_RAND_S
#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>
#include <stdlib.h>

#include <cstdio>
#include <optional>
#include <vector>

#include "platform/failure.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "platform/system_facts.h"
#include "platform/wide_windows.h"

namespace platform {
namespace {

using windows::errorText;
using windows::OwnedHandle;

// Readers, writers and renames by others go on while we hold a file open, as on POSIX.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

IoFailure systemFailure(const std::filesystem::path& path, DWORD error) {
  return windows::fileFailure(path.string(), error);
}

bool isMissing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

[[noreturn]] void throwError(const std::string& what, const std::string& path, DWORD error) {
  if (isMissing(error)) throw Failure(kNoSuchFileException, path);
  throw windows::fileFailure(what + " " + path, error);
}

HANDLE openFile(const std::filesystem::path& path, DWORD access, DWORD disposition, DWORD flags = 0,
                SECURITY_ATTRIBUTES* security = nullptr) {
  return CreateFileW(path.c_str(), access, kShareAll, security, disposition, FILE_ATTRIBUTE_NORMAL | flags, nullptr);
}

// A handle for asking about whatever the path names, links followed; folders included.
HANDLE openForQuery(const std::filesystem::path& path) {
  return openFile(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
}

std::string readAll(HANDLE file, const std::filesystem::path& path) {
  std::string content;
  char buffer[16384];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) throw systemFailure(path, GetLastError());
    if (got == 0) return content;
    content.append(buffer, got);
  }
}

// Writes everything, then closes; gives 0 or the first error.
DWORD writeAllAndClose(OwnedHandle& file, std::string_view content) {
  while (!content.empty()) {
    DWORD written = 0;
    const DWORD chunk = content.size() > MAXDWORD ? MAXDWORD : static_cast<DWORD>(content.size());
    if (!WriteFile(file.get(), content.data(), chunk, &written, nullptr)) return GetLastError();
    content.remove_prefix(written);
  }
  return CloseHandle(file.release()) ? 0 : GetLastError();
}

std::filesystem::path temporarySibling(const std::filesystem::path& path) {
  unsigned int high = 0, low = 0;
  rand_s(&high);
  rand_s(&low);
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, ".%08x%08x.tmp", high, low);
  std::filesystem::path temporary = path;
  temporary.replace_filename("." + path.filename().string() + suffix);
  return temporary;
}

// Access for this user alone, none inherited from the folder: what mode 0600 is on POSIX.
class PrivateSecurity {
 public:
  PrivateSecurity() {
    const std::wstring text = windows::toWide("D:P(A;;FA;;;" + currentUserId() + ")");
    ConvertStringSecurityDescriptorToSecurityDescriptorW(text.c_str(), SDDL_REVISION_1, &descriptor_, nullptr);
    attributes_.nLength = sizeof attributes_;
    attributes_.lpSecurityDescriptor = descriptor_;
    attributes_.bInheritHandle = FALSE;
  }
  PrivateSecurity(const PrivateSecurity&) = delete;
  PrivateSecurity& operator=(const PrivateSecurity&) = delete;
  ~PrivateSecurity() { LocalFree(descriptor_); }
  SECURITY_ATTRIBUTES* attributes() { return descriptor_ == nullptr ? nullptr : &attributes_; }

 private:
  PSECURITY_DESCRIPTOR descriptor_ = nullptr;
  SECURITY_ATTRIBUTES attributes_{};
};

// One rename, replacing a file at `to`; 0 or the error. The system replaces
// nothing with a folder, so a folder is only moved onto a free name.
DWORD moveOnce(const std::filesystem::path& from, const std::filesystem::path& to) {
  const DWORD attributes = GetFileAttributesW(from.c_str());
  const bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const DWORD flags = folder ? 0 : MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  return MoveFileExW(from.c_str(), to.c_str(), flags) ? 0 : GetLastError();
}

// Renames over an existing file. While another program reads the file
// without sharing its deletion (the C runtime's and the JVM's readers do not
// share it) the rename is refused; such reads are short, so the rename is
// tried again for a while. 0 or the error.
DWORD renameOver(const std::filesystem::path& from, const std::filesystem::path& to) {
  constexpr int kAttempts = 40;
  for (int attempt = 1;; ++attempt) {
    const DWORD error = moveOnce(from, to);
    if (error == 0 || !windows::isInUse(error) || attempt == kAttempts) return error;
    Sleep(attempt < 10 ? 1 : 25);
  }
}

void replaceWith(const std::filesystem::path& path, std::string_view content, SECURITY_ATTRIBUTES* security) {
  std::filesystem::path temporary;
  OwnedHandle file;
  do {
    temporary = temporarySibling(path);
    file.reset(openFile(temporary, GENERIC_WRITE, CREATE_NEW, 0, security));
  } while (!file.valid() && GetLastError() == ERROR_FILE_EXISTS);
  if (!file.valid()) throw systemFailure(temporary, GetLastError());
  DWORD error = writeAllAndClose(file, content);
  if (error == 0) error = renameOver(temporary, path);
  if (error != 0) {
    DeleteFileW(temporary.c_str());
    throw systemFailure(path, error);
  }
}

// 100 ns ticks since 1601 against ms since 1970.
constexpr std::int64_t kEpochTicks = 116444736000000000;

std::int64_t toMillis(const FILETIME& time) {
  const std::int64_t ticks = static_cast<std::int64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
  return (ticks - kEpochTicks) / 10000;
}

std::string ownerSid(const std::filesystem::path& path) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                            &descriptor) != ERROR_SUCCESS) {
    return {};
  }
  std::string text = windows::sidText(owner);
  LocalFree(descriptor);
  return text;
}

}  // namespace

std::string readFile(const std::filesystem::path& path) {
  OwnedHandle file(openFile(path, GENERIC_READ, OPEN_EXISTING));
  if (!file.valid()) throw systemFailure(path, GetLastError());
  return readAll(file.get(), path);
}

std::optional<std::string> readFileIfExists(const std::filesystem::path& path) {
  OwnedHandle file(openFile(path, GENERIC_READ, OPEN_EXISTING));
  if (!file.valid()) {
    const DWORD error = GetLastError();
    // Only a path that leads nowhere counts as missing; one that cannot be
    // opened for another reason (a folder, no access) is a failure.
    if (isMissing(error) || !platform::exists(path)) return std::nullopt;
    throw systemFailure(path, error);
  }
  return readAll(file.get(), path);
}

BoundedRead readFileWithin(const std::filesystem::path& path, std::uint64_t limit) {
  OwnedHandle file(openFile(path, GENERIC_READ, OPEN_EXISTING));
  if (!file.valid()) {
    const DWORD error = GetLastError();
    if (isMissing(error)) return {BoundedRead::Kind::Missing, {}};
    // Folders are not opened as files here; a look at the path tells them apart.
    if (platform::isDirectory(path)) return {BoundedRead::Kind::Directory, {}};
    throw systemFailure(path, error);
  }
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size)) throw systemFailure(path, GetLastError());
  if (static_cast<std::uint64_t>(size.QuadPart) > limit) return {BoundedRead::Kind::TooLarge, {}};
  return {BoundedRead::Kind::Content, readAll(file.get(), path)};
}

void writeFile(const std::filesystem::path& path, std::string_view content) {
  OwnedHandle file(openFile(path, GENERIC_WRITE, CREATE_ALWAYS));
  if (!file.valid()) throw systemFailure(path, GetLastError());
  if (DWORD error = writeAllAndClose(file, content)) throw systemFailure(path, error);
}

void replaceFileAtomically(const std::filesystem::path& path, std::string_view content) {
  replaceWith(path, content, nullptr);
}

void replacePrivateFileAtomically(const std::filesystem::path& path, std::string_view content) {
  PrivateSecurity security;
  replaceWith(path, content, security.attributes());
}

std::string fileIdentity(const std::filesystem::path& path) {
  OwnedHandle file(openForQuery(path));
  if (!file.valid()) {
    const DWORD error = GetLastError();
    return isMissing(error) ? "absent" : "error " + std::to_string(error);
  }
  BY_HANDLE_FILE_INFORMATION info{};
  FILE_BASIC_INFO times{};
  if (!GetFileInformationByHandle(file.get(), &info) ||
      !GetFileInformationByHandleEx(file.get(), FileBasicInfo, &times, sizeof times)) {
    return "error " + std::to_string(GetLastError());
  }
  const std::uint64_t index = static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
  const std::uint64_t size = static_cast<std::uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
  return std::to_string(info.dwVolumeSerialNumber) + ":" + std::to_string(index) + ":" + std::to_string(size) + ":" +
         std::to_string(times.LastWriteTime.QuadPart) + ":" + std::to_string(times.ChangeTime.QuadPart);
}

std::int64_t modifiedMillis(const std::filesystem::path& path) {
  OwnedHandle file(openForQuery(path));
  FILETIME written{};
  if (!file.valid() || !GetFileTime(file.get(), nullptr, nullptr, &written)) return 0;
  return toMillis(written);
}

void setModifiedMillis(const std::filesystem::path& path, std::int64_t millis) {
  OwnedHandle file(openFile(path, FILE_WRITE_ATTRIBUTES, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS));
  const std::int64_t ticks = millis * 10000 + kEpochTicks;
  FILETIME written{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  if (!file.valid() || !SetFileTime(file.get(), nullptr, nullptr, &written)) {
    throw systemFailure(path, GetLastError());
  }
}

void moveReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (const DWORD error = moveOnce(from, to)) {
    throw windows::fileFailure("cannot move " + windows::utf8(from) + " to " + windows::utf8(to), error);
  }
}

void touchFile(const std::filesystem::path& path, std::int64_t millis) {
  // Through the open handle, as on POSIX: no window in which another process
  // could replace the file between creating and dating it.
  OwnedHandle file(openFile(path, GENERIC_WRITE | FILE_WRITE_ATTRIBUTES, OPEN_ALWAYS));
  if (!file.valid()) throw systemFailure(path, GetLastError());
  const std::int64_t ticks = millis * 10000 + kEpochTicks;
  FILETIME written{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  if (!SetFileTime(file.get(), nullptr, nullptr, &written)) throw systemFailure(path, GetLastError());
}

void removeEntriesWithPrefix(const std::filesystem::path& directory, std::string_view prefix) {
  // Names are collected first: deleting while the listing runs may make the
  // system skip entries.
  std::vector<std::filesystem::path> matches;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(directory, error), end; !error && entry != end;
       entry.increment(error)) {
    if (windows::utf8(entry->path().filename()).starts_with(prefix)) matches.push_back(entry->path());
  }
  for (const std::filesystem::path& match : matches) DeleteFileW(match.c_str());
}

bool exists(const std::filesystem::path& path) { return OwnedHandle(openForQuery(path)).valid(); }

bool isDirectory(const std::filesystem::path& path) {
  OwnedHandle file(openForQuery(path));
  BY_HANDLE_FILE_INFORMATION info{};
  return file.valid() && GetFileInformationByHandle(file.get(), &info) &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool exchangePaths(const std::filesystem::path&, const std::filesystem::path&) {
  // Windows has no atomic swap of two names; callers take their other way.
  return false;
}

namespace {

// A regular file opened without following a link in its last component;
// none with the error when it is anything else.
HANDLE openRegularNoFollow(const std::string& path, DWORD& error) {
  OwnedHandle file(openFile(path, GENERIC_READ, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT));
  if (!file.valid()) {
    error = GetLastError();
    return INVALID_HANDLE_VALUE;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file.get(), &info)) {
    error = GetLastError();
    return INVALID_HANDLE_VALUE;
  }
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    error = ERROR_CANT_RESOLVE_FILENAME;
    return INVALID_HANDLE_VALUE;
  }
  error = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? ERROR_DIRECTORY : 0;
  return error == 0 ? file.release() : INVALID_HANDLE_VALUE;
}

}  // namespace

std::string readFileNoFollow(const std::string& path) {
  DWORD error = 0;
  OwnedHandle file(openRegularNoFollow(path, error));
  if (error == ERROR_CANT_RESOLVE_FILENAME) throw ioFailure("Refusing to follow a symbolic link: " + path);
  if (!file.valid()) throwError("Cannot open", path, error);
  return readAll(file.get(), path);
}

std::optional<std::string> readSmallRegularFile(const std::string& path, std::size_t limit) {
  DWORD error = 0;
  OwnedHandle file(openRegularNoFollow(path, error));
  LARGE_INTEGER size{};
  if (!file.valid() || GetFileType(file.get()) != FILE_TYPE_DISK || !GetFileSizeEx(file.get(), &size) ||
      static_cast<std::uint64_t>(size.QuadPart) > limit) {
    return std::nullopt;
  }
  try {
    std::string content = readAll(file.get(), path);
    if (content.size() > limit) return std::nullopt;  // grew since the size was read
    return content;
  } catch (const IoFailure&) {
    return std::nullopt;
  }
}

void createPrivateDirectories(const std::string& path) {
  std::string target = path.empty() ? "." : path;
  while (target.size() > 1 && (target.back() == '/' || target.back() == '\\')) target.pop_back();
  if (!isDirectory(target)) {
    if (exists(target)) throw ioFailure("Not a directory: " + target);
    createDirectories(target);
  }
  // A folder of ours under the profile is private through the profile's
  // access list; one that another user owns is refused.
  const std::string owner = ownerSid(target);
  const std::string self = currentUserId();
  if (!owner.empty() && owner != self && owner != windows::kAdministratorsSid) {
    throw ioFailure("Refusing to use " + target + ": the directory belongs to another user (" + owner + ")");
  }
}

std::string system::workingDirectory() {
  const DWORD length = GetCurrentDirectoryW(0, nullptr);
  std::wstring buffer(length, L'\0');
  const DWORD written = GetCurrentDirectoryW(length, buffer.data());
  if (length == 0 || written == 0 || written >= length) {
    throw ioFailure("Cannot read the working directory: " + windows::lastErrorText());
  }
  buffer.resize(written);
  return windows::fromWide(buffer);
}

std::string absolutePath(const std::string& path) {
  const std::filesystem::path given(path);
  if (given.is_absolute()) return path;
  const std::string& cwd = workingDirectory();
  if (path.empty()) return cwd;
  // "\x" is on the working directory's drive; "C:x" is left to the system.
  if (given.has_root_directory()) return std::filesystem::path(cwd).root_name().string() + path;
  if (given.has_root_name()) return std::filesystem::absolute(given).string();
  const bool separated = cwd.back() == '\\' || cwd.back() == '/';
  return cwd + (separated ? "" : "\\") + path;
}

std::string canonicalPath(const std::string& path) {
  const std::string absolute = absolutePath(path);
  OwnedHandle file(openForQuery(absolute));
  if (!file.valid()) throwError("Cannot resolve", path, GetLastError());
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetFinalPathNameByHandleW(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), 0);
    if (length == 0) throwError("Cannot resolve", path, GetLastError());
    if (length < buffer.size()) {
      buffer.resize(length);
      break;
    }
    buffer.resize(length);
  }
  // The system answers in its long form: \\?\C:\x, or \\?\UNC\server\share.
  if (buffer.rfind(L"\\\\?\\UNC\\", 0) == 0) return "\\\\" + windows::fromWide(std::wstring_view(buffer).substr(8));
  if (buffer.rfind(L"\\\\?\\", 0) == 0) return windows::fromWide(std::wstring_view(buffer).substr(4));
  return windows::fromWide(buffer);
}

}  // namespace platform
