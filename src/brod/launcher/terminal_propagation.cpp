#include "brod/launcher/terminal_propagation.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "brod/constants/out_files.h"
#include "platform/fs.h"
#include "platform/thread_name.h"

namespace brod::launcher {
namespace {

constexpr std::string_view kNoTerminal = "0 0";
constexpr std::string_view kUnmeasurable = "78 24";
constexpr auto kPropagationPause = std::chrono::milliseconds(100);

}  // namespace

struct TerminalPropagation::State {
  std::shared_ptr<const TerminalProbe> probe;
  bool nativeTerminalUsable = false;
  // The last text any writer produced. Measuring, swapping it and writing the
  // file under one lock gives each distinct text to exactly one writer, and
  // lets stop() wait out a measurement or write in progress: the exit that
  // follows would otherwise cut off a `tput` run and leave its capture file.
  std::mutex mutex;
  std::optional<std::string> lastTerminalDims;
  bool stopped = false;

  std::string measure(bool tputWorks) const {
    if (!probe->consoleAttached()) return std::string(kNoTerminal);
    try {
      if (nativeTerminalUsable) return probe->nativeSize().value_or(std::string(kNoTerminal));
      if (tputWorks) {
        int columns = probe->tputDimension("cols", true);
        int rows = probe->tputDimension("lines", true);
        return std::to_string(columns) + " " + std::to_string(rows);
      }
    } catch (...) {
      return std::string(kNoTerminal);
    }
    return std::string(kUnmeasurable);
  }

  // False once stopped. Measuring under the lock lets stop() wait out a
  // measurement under way, so the exit never cuts a tput child off.
  bool writeTerminalDims(bool tputWorks, const std::filesystem::path& runFolder) {
    std::lock_guard lock(mutex);
    if (stopped) return false;
    writeLocked(measure(tputWorks), runFolder);
    return true;
  }

  bool writeText(const std::string& text, const std::filesystem::path& runFolder) {
    std::lock_guard lock(mutex);
    if (stopped) return false;
    writeLocked(text, runFolder);
    return true;
  }

  void writeLocked(const std::string& text, const std::filesystem::path& runFolder) {
    if (lastTerminalDims == text) return;
    lastTerminalDims = text;
    // Through a temporary file and a rename, so the child never reads a
    // half-written or empty size.
    platform::replaceFileAtomically(runFolder / constants::DaemonFiles::terminfo, text);
  }
};

TerminalPropagation::TerminalPropagation(std::shared_ptr<const TerminalProbe> probe)
    : state_(std::make_shared<State>()) {
  state_->nativeTerminalUsable = probe->consoleAttached() && probe->nativeSize().has_value();
  state_->probe = std::move(probe);
}

TerminalPropagation& TerminalPropagation::process() {
  static TerminalPropagation* instance = new TerminalPropagation(TerminalProbe::system());
  return *instance;
}

bool TerminalPropagation::nativeTerminalUsable() const { return state_->nativeTerminalUsable; }

std::string TerminalPropagation::measure(bool tputWorks) const { return state_->measure(tputWorks); }

void TerminalPropagation::writeTerminalDims(bool tputWorks, const std::filesystem::path& runFolder) {
  state_->writeTerminalDims(tputWorks, runFolder);
}

void TerminalPropagation::stop() {
  std::lock_guard lock(state_->mutex);
  state_->stopped = true;
}

bool TerminalPropagation::checkTputExists() const {
  try {
    state_->probe->tputDimension("cols", false);
    state_->probe->tputDimension("lines", false);
    return true;
  } catch (...) {
    return false;
  }
}

void TerminalPropagation::prepareBrodRunFolder(const std::filesystem::path& runFolder) {
  // The answer matters only with a console that the native query cannot
  // measure; elsewhere asking would start two processes for nothing.
  bool tputWorks = state_->probe->consoleAttached() && !state_->nativeTerminalUsable && checkTputExists();
  std::string text = state_->measure(tputWorks);
  std::filesystem::path terminfo = runFolder / constants::DaemonFiles::terminfo;
  // Deleting and writing the file again is most of a warm run's disk time,
  // and the size rarely changes between runs: a regular file that already
  // holds this text is kept, as the rewrite would leave it.
  bool current = platform::readSmallRegularFile(terminfo.string(), text.size()) == text;
  if (current) {
    std::lock_guard lock(state_->mutex);
    state_->lastTerminalDims = text;
  } else {
    platform::deleteRecursively(terminfo);
  }
  platform::createDirectories(runFolder / constants::DaemonFiles::sandbox);
  if (!current) state_->writeText(text, runFolder);
  // Without a console the text is "0 0" for the life of the process: nothing
  // could ever change it, so no thread watches for a change.
  if (!state_->probe->consoleAttached()) return;
  std::thread([state = state_, tputWorks, runFolder] {
    platform::setCurrentThreadName("TermInfoPropagatorThread");
    try {
      while (state->writeTerminalDims(tputWorks, runFolder)) {
        std::this_thread::sleep_for(kPropagationPause);
      }
    } catch (...) {
      // A failed write ends the propagation quietly; "terminfo" keeps its last text.
    }
  }).detach();
}

}  // namespace brod::launcher
