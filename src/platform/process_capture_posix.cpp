#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/failure.h"
#include "platform/fs.h"
#include "platform/process.h"

namespace platform {

// The output goes through a private temporary file rather than a pipe, so a
// child that writes more than a pipe holds can never block on us.
CapturedRun runAndCapture(const ProcessSpec& spec) {
  std::string path = "/tmp/brod-capture-XXXXXX";
  int fd = ::mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) throw ioFailure("Cannot create a capture file: " + std::string(std::strerror(errno)));
  ::close(fd);
  struct Remove {
    std::string path;
    ~Remove() { ::unlink(path.c_str()); }
  } remove{path};

  ProcessSpec capturing = spec;
  capturing.stdOut = Redirect::file(path);
  CapturedRun run;
  run.exitStatus = Process::start(capturing)->waitFor();
  run.output = readFile(path);
  return run;
}

}  // namespace platform
