#pragma once
// Running the commands that find the machine's own JVM.

#include <string>
#include <utility>
#include <vector>

#include "dirizada/util/either.h"

namespace dirizada::jvm {

class CommandOutput {
 public:
  using Environment = std::vector<std::pair<std::string, std::string>>;
  virtual ~CommandOutput() = default;
  /// Runs `command` (the program, looked up on PATH, then its arguments) with
  /// `extraEnvironment` set on top of ours: its output as text, or its exit
  /// code when that is not 0. `keepErrorOutput` says the caller needs
  /// standard error in the output. Throws an input/output Failure when the
  /// command cannot be started.
  virtual util::Either<int, std::string> run(const std::vector<std::string>& command, bool keepErrorOutput,
                                             const Environment& extraEnvironment) const = 0;
};

/// Runs the command in our working directory with our standard input, its
/// standard error always merged into the output, which is read as UTF-8
/// (malformed bytes become U+FFFD).
class DefaultCommandOutput final : public CommandOutput {
 public:
  util::Either<int, std::string> run(const std::vector<std::string>& command, bool keepErrorOutput,
                                     const Environment& extraEnvironment) const override;
  std::string toString() const { return "DefaultCommandOutput"; }
};

}  // namespace dirizada::jvm
