/*
 * Scans the arguments for one that could change the mode and runs the full parse only then.
 */
#include "brod/launcher/mode_decision.h"

#include <algorithm>
#include <string_view>

namespace brod::launcher {

bool isModeTrigger(const std::string& argument) {
  static constexpr std::string_view kTriggers[] = {"--interactive", "--no-server", "--no-daemon", "--jshell",
                                                   "--repl",        "--bsp",       "--help"};
  if (std::find(std::begin(kTriggers), std::end(kTriggers), argument) != std::end(kTriggers)) return true;
  // A false alarm such as "-Dfile" only costs a parse, which then decides; "-wi" must match, while
  // "-" and "--import" must not.
  return argument.size() > 1 && argument[0] == '-' && argument[1] != '-' && argument.find('i', 1) != std::string::npos;
}

ModeDecision decideMode(const std::vector<std::string>& arguments, const ParseModeOptions& parse) {
  ModeDecision decision;
  if (std::none_of(arguments.begin(), arguments.end(), isModeTrigger)) return decision;
  std::optional<ModeOptions> options = parse(arguments);
  if (!options) return decision;
  decision.bsp = options->bsp;
  // BSP forces one-shot even if the count were zero.
  decision.oneShot = options->bsp || options->noDaemonEnabled > 0;
  return decision;
}

}  // namespace brod::launcher
