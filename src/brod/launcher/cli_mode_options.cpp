/*
 * Runs the command-line parser and keeps just the two values the mode decision needs; arguments it
 * rejects yield none, not an error.
 */
#include "brod/internal/brod_cli_config.h"
#include "brod/launcher/mode_decision.h"

namespace brod::launcher {

std::optional<ModeOptions> parseCliModeOptions(const std::vector<std::string>& arguments) {
  auto parsed = internal::BrodCliConfig::parse(arguments);
  const auto* success = parsed.success();
  if (success == nullptr) return std::nullopt;
  return ModeOptions{success->value.bsp.value, success->value.noDaemonEnabled()};
}

}  // namespace brod::launcher
