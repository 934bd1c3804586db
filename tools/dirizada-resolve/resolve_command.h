#pragma once
// The command line of dirizada-resolve:
//   dirizada-resolve [--repository REPO]... [--cache DIR] [--fetch] MODULE:VERSION...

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

/// Resolves (and with --fetch downloads), printing the result on standard
/// output; answers the exit status, the error's text on standard error.
int runCommand(const ResolveCommand& command);

}  // namespace dirizada_resolve
