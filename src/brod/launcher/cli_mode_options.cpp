// TEMPORARY until BrodCliConfig lands: counts the mode flags literally.
#include "brod/launcher/mode_decision.h"

namespace brod::launcher {

std::optional<ModeOptions> parseCliModeOptions(const std::vector<std::string>& arguments) {
  ModeOptions options;
  for (const std::string& a : arguments) {
    if (a == "--bsp") options.bsp = true;
    if (a == "--bsp" || a == "--no-daemon" || a == "--no-server" || a == "--repl" || a == "--jshell" ||
        a == "--interactive" || a == "-i")
      ++options.noDaemonEnabled;
  }
  return options;
}

}  // namespace brod::launcher
