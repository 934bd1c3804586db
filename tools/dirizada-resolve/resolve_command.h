#pragma once
// The command line of dirizada-resolve:
//   dirizada-resolve [--repository REPO]... [--cache DIR] [--fetch] MODULE:VERSION...

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dirizada_resolve {

struct ResolveCommand {
  std::vector<std::string> repositories;
  std::optional<std::string> cache;
  bool fetch = false;
  /// "organisation:name:version" each.
  std::vector<std::string> modules;
};

/// The command, or throws std::invalid_argument saying what is wrong.
ResolveCommand parseCommand(const std::vector<std::string>& arguments);

/// What a run leaves: its exit status, and the results it printed, which the
/// caller may leave to the end of the process rather than free.
struct RunOutcome {
  int status;
  std::shared_ptr<const void> results;
};

/// Resolves (and with --fetch downloads), printing the result on standard
/// output, or the error's text on standard error.
RunOutcome runCommand(const ResolveCommand& command);

}  // namespace dirizada_resolve
