#pragma once
// Daemon or one-shot, regular or BSP: decided from the command line before
// anything else runs. The full option parse is costly enough to be skipped
// unless an argument can change the decision.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace brod::launcher {

/// The two option values the decision needs from a successful parse.
struct ModeOptions {
  bool bsp = false;
  /// How many of the no-daemon flags (--interactive/-i, --jshell, --repl,
  /// --no-daemon, --no-server, --bsp) were given.
  int noDaemonEnabled = 0;
};

/// Parses the whole argument list; none when the parser rejects it.
using ParseModeOptions = std::function<std::optional<ModeOptions>(const std::vector<std::string>&)>;

struct ModeDecision {
  bool bsp = false;
  bool oneShot = false;
};

/// The launcher's own option parser (BrodCliConfig) reduced to ModeOptions.
std::optional<ModeOptions> parseCliModeOptions(const std::vector<std::string>& arguments);

/// Whether an argument may change the decision: one of the exact option
/// names, or a short-flag group ("-" but not "--") holding an "i".
bool isModeTrigger(const std::string& argument);

/// Parses only when some argument is a trigger; a rejected parse is no error
/// and leaves both flags false.
ModeDecision decideMode(const std::vector<std::string>& arguments, const ParseModeOptions& parse);

}  // namespace brod::launcher
