#pragma once
// The command line of dirizada-resolve:
//   dirizada-resolve [--repository REPO]... [--cache DIR] [--fetch] MODULE:VERSION...

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dirizada_resolve {

inline constexpr std::string_view kUsage =
    "usage: dirizada-resolve [--repository REPO]... [--cache DIR] [--fetch] MODULE:VERSION...";

struct ResolveCommand {
  /// --help: print the usage line and do nothing else.
  bool help = false;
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

/// Resolves (and with --fetch downloads), printing each module line once, in
/// the order of its first appearance, on standard output. Throws
/// std::invalid_argument for a malformed module or repository, and lets
/// every other failure through.
RunOutcome runCommand(const ResolveCommand& command);

}  // namespace dirizada_resolve
