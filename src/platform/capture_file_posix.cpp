/*
 * Creates an empty, uniquely named file under /tmp and closes it at once, keeping only its path,
 * by which the destructor unlinks it.
 */
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/capture_file.h"
#include "platform/failure.h"

namespace platform {

CaptureFile::CaptureFile() : path_("/tmp/brod-capture-XXXXXX") {
  const int fd = ::mkostemp(path_.data(), O_CLOEXEC);
  if (fd < 0) throw ioFailure("Cannot create a capture file: " + std::string(std::strerror(errno)));
  ::close(fd);
}

CaptureFile::~CaptureFile() { ::unlink(path_.c_str()); }

}  // namespace platform
