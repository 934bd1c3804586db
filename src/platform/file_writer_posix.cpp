/*
 * Implements FileWriter on a POSIX descriptor. The constructor opens the file and examines the
 * descriptor itself, so the check concerns the very file that will be written, and stores it in
 * handle_ only once it is accepted. From then on the object owns the descriptor until close() or
 * the destructor gives it up.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/failure.h"
#include "platform/file_writer.h"
#include "platform/interrupted_posix.h"

namespace platform {
namespace {

constexpr std::intptr_t kClosed = -1;

[[noreturn]] void fail(const std::filesystem::path& path, int error) {
  throw ioFailure(path.string() + ": " + std::strerror(error));
}

}  // namespace

FileWriter::FileWriter(const std::filesystem::path& path, Mode mode) : path_(path), handle_(kClosed) {
  // Non-blocking, so that a pipe planted at the name cannot stall the open.
  const int flags =
      O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK | (mode == Mode::Append ? O_APPEND : O_TRUNC);
  const int fd = posix::retryInterrupted([&] { return ::open(path.c_str(), flags, 0666); });
  if (fd < 0) {
    // ELOOP is how O_NOFOLLOW reports a link as the last component.
    if (errno == ELOOP) throw ioFailure("Refusing to follow a symbolic link: " + path.string());
    fail(path, errno);
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    fail(path, error);
  }
  // handle_ is not set yet and a throwing constructor runs no destructor, so each refusal closes
  // fd itself.
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    throw ioFailure("Refusing to write to what is no regular file: " + path.string());
  }
  handle_ = fd;
}

FileWriter::~FileWriter() {
  if (handle_ != kClosed) ::close(static_cast<int>(handle_));
}

void FileWriter::write(const char* data, std::size_t size) {
  const int fd = static_cast<int>(handle_);
  if (int error = posix::writeAll([&](const char* at, std::size_t n) { return ::write(fd, at, n); }, data, size)) {
    fail(path_, error);
  }
}

void FileWriter::close() {
  if (handle_ == kClosed) return;
  const int fd = static_cast<int>(handle_);
  // Marked closed before the call, so that even after a failure the destructor cannot close a
  // number that may have been reused.
  handle_ = kClosed;
  if (::close(fd) != 0 && errno != EINTR) fail(path_, errno);
}

}  // namespace platform
