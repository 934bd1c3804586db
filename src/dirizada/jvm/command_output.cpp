/*
 * Runs a command and gives either its non-zero exit status, dropping whatever it printed, or its
 * decoded output. Standard error goes where standard output goes in both cases, since the flag
 * asking for it is unnamed and has no effect.
 */
#include "dirizada/jvm/command_output.h"

#include "platform/env.h"
#include "platform/process.h"
#include "platform/text.h"

namespace dirizada::jvm {

util::Either<int, std::string> DefaultCommandOutput::run(const std::vector<std::string>& command, bool,
                                                         const Environment& extraEnvironment) const {
  platform::ProcessSpec spec;
  spec.command = command;
  spec.stdErr = platform::Redirect::output();
  if (!extraEnvironment.empty()) {
    // Starting from our own environment keeps the inherited variables; an extra replaces one of
    // the same name, and a later extra replaces an earlier one.
    std::map<std::string, std::string> environment = platform::environment();
    for (const auto& [name, value] : extraEnvironment) environment.insert_or_assign(name, value);
    spec.environment = std::move(environment);
  }
  platform::CapturedRun run = platform::runAndCapture(spec);
  if (run.exitStatus != 0) return util::Left(run.exitStatus);
  return util::Right(platform::decodeUtf8Replacing(run.output));
}

}  // namespace dirizada::jvm
