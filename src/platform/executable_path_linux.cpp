/*
 * Finds the running executable by reading the /proc/self/exe link.
 */
#include "platform/executable_path.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/failure.h"

namespace platform {

std::string executablePath() {
  std::vector<char> buffer(256);
  for (;;) {
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) {
      throw ioFailure(std::string("Cannot read /proc/self/exe: ") + std::strerror(errno));
    }
    // readlink cuts long targets silently, so a completely filled buffer may hold only part of the
    // path; it is doubled, 256 to 512, and read again.
    if (static_cast<std::size_t>(length) < buffer.size()) {
      return std::string(buffer.data(), static_cast<std::size_t>(length));
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace platform
