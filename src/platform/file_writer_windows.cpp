/*
 * Implements FileWriter on a Windows HANDLE. The constructor opens whatever the name holds,
 * refuses links, directories and devices by asking the handle, and only then positions or empties
 * the file. Until that has succeeded a local owner holds the handle; afterwards handle_ does, up
 * to close() or the destructor.
 */
#include <windows.h>

#include "platform/failure.h"
#include "platform/file_writer.h"
#include "platform/wide_windows.h"

namespace platform {
namespace {

// Not constexpr, because a constant expression may not contain reinterpret_cast.
const std::intptr_t kClosed = reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE);

[[noreturn]] void fail(const std::filesystem::path& path, DWORD error) {
  throw ioFailure(windows::utf8(path) + ": " + windows::errorText(error));
}

HANDLE handleOf(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

FileWriter::FileWriter(const std::filesystem::path& path, Mode mode) : path_(path), handle_(kClosed) {
  // The link itself is opened, not what it names, and nothing is truncated
  // before the handle shows what the name holds.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) fail(path, GetLastError());
  windows::OwnedHandle opened(file);
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!GetFileInformationByHandleEx(file, FileAttributeTagInfo, &tag, sizeof tag)) fail(path, GetLastError());
  if ((tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    throw ioFailure("Refusing to follow a symbolic link: " + windows::utf8(path));
  }
  if (GetFileType(file) != FILE_TYPE_DISK || (tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    throw ioFailure("Refusing to write to what is no regular file: " + windows::utf8(path));
  }
  const LARGE_INTEGER start{};
  // The zero offset counts from the end to append, or from the beginning, where SetEndOfFile then
  // cuts the file to nothing.
  const bool placed = mode == Mode::Append ? SetFilePointerEx(file, start, nullptr, FILE_END)
                                           : SetFilePointerEx(file, start, nullptr, FILE_BEGIN) && SetEndOfFile(file);
  if (!placed) fail(path, GetLastError());
  // The owner lets go only here, after the last step that can throw.
  handle_ = reinterpret_cast<std::intptr_t>(opened.release());
}

FileWriter::~FileWriter() {
  if (handle_ != kClosed) CloseHandle(handleOf(handle_));
}

void FileWriter::write(const char* data, std::size_t size) {
  while (size > 0) {
    DWORD written = 0;
    // WriteFile takes a 32-bit count, so larger data goes in pieces: 5368709120 bytes are offered
    // as 4294967295 and then 1073741825.
    const DWORD chunk = size > MAXDWORD ? MAXDWORD : static_cast<DWORD>(size);
    if (!WriteFile(handleOf(handle_), data, chunk, &written, nullptr)) fail(path_, GetLastError());
    // Advances by what was really written, so a partial write continues with the remainder.
    data += written;
    size -= written;
  }
}

void FileWriter::close() {
  if (handle_ == kClosed) return;
  HANDLE file = handleOf(handle_);
  // Cleared before closing, so a failure reported below cannot lead the destructor to close the
  // handle again.
  handle_ = kClosed;
  if (!CloseHandle(file)) fail(path_, GetLastError());
}

}  // namespace platform
