/*
 * Answers whether a process id is live by probing it with signal 0 and then peeking at its child
 * state, and finds the running executable through /proc.
 */
#include <errno.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

#include "platform/failure.h"
#include "platform/process.h"
#include "platform/system_facts.h"

namespace platform {

bool isProcessAlive(std::int64_t pid) {
  // An id of 0 or below would make kill address a process group, and one above INT_MAX would be
  // changed by the cast.
  if (pid <= 0 || pid > INT_MAX) return false;
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return false;
  // A zombie child has ended; it is asked about without being collected.
  siginfo_t info{};
  // WNOHANG leaves si_pid at 0 for a child still running; for a process that is not our child
  // waitid fails, and it counts as running.
  if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0) return info.si_pid == 0;
  return true;
}

std::string system::executablePath() {
  std::string buffer(PATH_MAX, '\0');
  ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (length <= 0) {
    throw ioFailure(std::string("Cannot read /proc/self/exe: ") + std::strerror(errno));
  }
  buffer.resize(static_cast<std::size_t>(length));
  return buffer;
}

}  // namespace platform
