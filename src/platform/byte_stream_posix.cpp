#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/byte_stream.h"
#include "platform/failure.h"
#include "platform/interrupted_posix.h"

namespace platform {

std::size_t FdInputStream::available() {
  int ready = 0;
  if (::ioctl(fd_, FIONREAD, &ready) == 0) return ready > 0 ? static_cast<std::size_t>(ready) : 0;
  // Regular files do not all answer FIONREAD; what is left is size minus position.
  struct stat info {};
  if (::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode)) {
    off_t position = ::lseek(fd_, 0, SEEK_CUR);
    if (position >= 0 && info.st_size > position) return static_cast<std::size_t>(info.st_size - position);
  }
  return 0;
}

bool FdInputStream::mayBecomeAvailable() {
  // Only a descriptor that answers FIONREAD or a regular file ever gets a
  // count above 0 from available().
  int ready = 0;
  if (::ioctl(fd_, FIONREAD, &ready) == 0) return true;
  struct stat info {};
  return ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
}

std::ptrdiff_t FdInputStream::read(char* buffer, std::size_t size) {
  return posix::readSome([&] { return ::read(fd_, buffer, size); }, size, "read failed: ");
}

namespace {

class OwnedFdInputStream : public FdInputStream {
 public:
  explicit OwnedFdInputStream(int fd) : FdInputStream(fd), fd_(fd) {}
  ~OwnedFdInputStream() override { ::close(fd_); }

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<InputStream> openFileInput(const std::string& path, std::string& reason) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    reason = std::strerror(errno);
    return nullptr;
  }
  return std::make_unique<OwnedFdInputStream>(fd);
}

void FdOutputStream::write(const char* data, std::size_t size) {
  const int error = posix::writeAll([this](const char* at, std::size_t n) { return ::write(fd_, at, n); }, data, size);
  if (error != 0) throw ioFailure(std::string("write failed: ") + std::strerror(error));
}

void openClosedStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lower descriptors are open by now, so open() takes the number fd.
    ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
  }
}

void blockBrokenPipeSignal() {
  // SIGPIPE from a write is sent to the writing thread; blocked there it stays
  // pending harmlessly and the write reports EPIPE.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

}  // namespace platform
