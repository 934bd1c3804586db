#pragma once
// Another process that keeps a file open with a chosen sharing, the way a
// JVM or a virus scanner keeps a file that Windows then will not replace.

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/fs.h"
#include "platform/process.h"
#include "platform/wide_windows.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace platform {

// Another process that keeps a file open, with the sharing given, until
// release() ends its standard input.
class HeldOpen {
 public:
  HeldOpen(const testing_support::TempDir& dir, const std::filesystem::path& path, const std::string& sharing)
      : said_(dir.file("said-" + path.filename().string())) {
    ProcessSpec spec;
    spec.command = {BROD_TEST_CHILD, "open", windows::utf8(path), sharing};
    spec.stdIn = Redirect::pipe();
    spec.stdOut = Redirect::file(said_);
    child_ = Process::start(spec);
    opened_ = testing_support::waitUntil([&] { return readFileIfExists(said_) == "open\n"; }, kStartTime);
  }
  bool opened() const { return opened_; }
  /// Whether the other process has closed the file and ended.
  bool release() {
    std::shared_ptr<Process> found = Process::find(child_->pid());
    child_.reset();
    return testing_support::waitUntil([&] { return !found || !found->isAlive(); }, kStartTime);
  }

 private:
  static constexpr std::chrono::seconds kStartTime{60};
  std::string said_;
  std::shared_ptr<Process> child_;
  bool opened_ = false;
};

}  // namespace platform
