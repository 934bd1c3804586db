#pragma once
// Running one of the system's tools (tar, zip, xz, …) to build a fixture.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/process.h"

namespace testing_support {

/// Runs the command in `directory` (the working directory when empty) and
/// fails the test, with the tool's output, unless it ends with status 0.
inline void runTool(const std::vector<std::string>& command, const std::filesystem::path& directory = {}) {
  platform::ProcessSpec spec;
  spec.command = command;
  spec.workingDirectory = directory.string();
  spec.stdErr = platform::Redirect::output();
  platform::CapturedRun run = platform::runAndCapture(spec);
  std::string shown;
  for (const std::string& word : command) shown += word + " ";
  ASSERT_EQ(run.exitStatus, 0) << shown << "\n" << run.output;
}

}  // namespace testing_support
