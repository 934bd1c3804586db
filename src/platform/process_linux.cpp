#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

#include "platform/failure.h"
#include "platform/fs.h"
#include "platform/process.h"

namespace platform {

bool isProcessAlive(std::int64_t pid) {
  if (pid <= 0 || pid > INT_MAX) return false;
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return false;
  // A zombie has ended; only its parent has not collected it yet.
  std::string line;
  try {
    line = readFile("/proc/" + std::to_string(pid) + "/stat");
  } catch (const IoFailure&) {
    return false;
  }
  if (line.empty()) return false;
  auto close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'Z';
}

std::string executablePath() {
  std::string buffer(PATH_MAX, '\0');
  ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (length <= 0) {
    throw ioFailure(std::string("Cannot read /proc/self/exe: ") + std::strerror(errno));
  }
  buffer.resize(static_cast<std::size_t>(length));
  return buffer;
}

}  // namespace platform
