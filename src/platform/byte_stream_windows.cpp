#include <fcntl.h>
#include <io.h>

#include <cstring>
#include <optional>

#include "platform/byte_stream.h"
#include "platform/failure.h"
#include "platform/wide_windows.h"

namespace platform {
namespace {

using windows::lastErrorText;

// The C runtime's descriptors 0 to 2 stand for the standard handles; a
// descriptor of ours wraps a handle the same way.
HANDLE handleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// Bytes a pipe holds, or what is left of a regular file; none for anything
// else (a console, the null device).
std::optional<std::size_t> readyBytes(HANDLE handle) {
  switch (GetFileType(handle)) {
    case FILE_TYPE_PIPE: {
      DWORD ready = 0;
      if (PeekNamedPipe(handle, nullptr, 0, nullptr, &ready, nullptr)) return ready;
      return std::size_t{0};  // the writer has gone: read() will say so
    }
    case FILE_TYPE_DISK: {
      LARGE_INTEGER size{}, position{}, zero{};
      if (!GetFileSizeEx(handle, &size) || !SetFilePointerEx(handle, zero, &position, FILE_CURRENT)) return 0;
      return size.QuadPart > position.QuadPart ? static_cast<std::size_t>(size.QuadPart - position.QuadPart) : 0;
    }
    default:
      return std::nullopt;
  }
}

}  // namespace

std::size_t FdInputStream::available() { return readyBytes(handleOf(fd_)).value_or(0); }

bool FdInputStream::mayBecomeAvailable() { return readyBytes(handleOf(fd_)).has_value(); }

std::ptrdiff_t FdInputStream::read(char* buffer, std::size_t size) {
  if (size == 0) return 0;
  DWORD got = 0;
  const DWORD wanted = size > MAXDWORD ? MAXDWORD : static_cast<DWORD>(size);
  if (!ReadFile(handleOf(fd_), buffer, wanted, &got, nullptr)) {
    // A pipe whose writer closed is the end of the stream, as on POSIX.
    if (GetLastError() == ERROR_BROKEN_PIPE) return -1;
    throw ioFailure("read failed: " + lastErrorText());
  }
  return got == 0 ? -1 : static_cast<std::ptrdiff_t>(got);
}

namespace {

class OwnedFdInputStream : public FdInputStream {
 public:
  explicit OwnedFdInputStream(int fd) : FdInputStream(fd), fd_(fd) {}
  ~OwnedFdInputStream() override { _close(fd_); }

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<InputStream> openFileInput(const std::string& path, std::string& reason) {
  const int fd = _wopen(windows::toWide(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) {
    reason = std::strerror(errno);
    return nullptr;
  }
  return std::make_unique<OwnedFdInputStream>(fd);
}

void FdOutputStream::write(const char* data, std::size_t size) {
  HANDLE handle = handleOf(fd_);
  while (size > 0) {
    DWORD written = 0;
    const DWORD chunk = size > MAXDWORD ? MAXDWORD : static_cast<DWORD>(size);
    if (!WriteFile(handle, data, chunk, &written, nullptr)) throw ioFailure("write failed: " + lastErrorText());
    data += written;
    size -= written;
  }
}

void openClosedStandardStreams() {
  // A process started without a standard handle has no descriptor for it;
  // the null device stands in, so that the next file opened cannot take 0 to 2.
  for (int fd = 0; fd <= 2; ++fd) {
    if (_get_osfhandle(fd) != -1 && _get_osfhandle(fd) != -2) continue;
    const int opened = _open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
    if (opened >= 0 && opened != fd) {
      _dup2(opened, fd);
      _close(opened);
    }
  }
}

void blockBrokenPipeSignal() {
  // Windows has no broken-pipe signal: a write to a pipe without a reader
  // already fails with ERROR_NO_DATA.
}

}  // namespace platform
