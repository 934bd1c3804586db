// Runs with their standard output captured. The output goes through a
// private temporary file rather than a pipe, so a child that writes more
// than a pipe holds can never block on us.

#include <thread>

#include "platform/capture_file.h"
#include "platform/fs.h"
#include "platform/process.h"

namespace platform {
namespace {

std::shared_ptr<Process> startCapturing(const ProcessSpec& spec, const CaptureFile& capture) {
  ProcessSpec capturing = spec;
  capturing.stdOut = Redirect::file(capture.path());
  return Process::start(capturing);
}

}  // namespace

CapturedRun runAndCapture(const ProcessSpec& spec) {
  CaptureFile capture;
  CapturedRun run;
  run.exitStatus = startCapturing(spec, capture)->waitFor();
  run.output = readFile(capture.path());
  return run;
}

CapturedRun runAndCaptureUntil(const ProcessSpec& spec, const std::function<bool(std::string_view)>& enough,
                               std::chrono::milliseconds timeout) {
  // Nothing announces new output in a file, so it is looked at every few
  // milliseconds; such runs are short.
  constexpr std::chrono::milliseconds kPollPause{5};
  CaptureFile capture;
  const std::shared_ptr<Process> child = startCapturing(spec, capture);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  CapturedRun run;
  for (;;) {
    const bool ended = !child->isAlive();
    run.output = readFile(capture.path());
    if (ended) {
      run.exitStatus = child->waitFor();
      return run;
    }
    if (enough(run.output) || std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(kPollPause);
  }
  child->destroyForcibly();
  child->waitFor();
  run.exitStatus = -1;
  return run;
}

}  // namespace platform
