/*
 * Renders launch outcomes as text and reaches the daemon handle whichever outcome is held.
 */
#include "brod/client/server_launch_result.h"

namespace brod::client {

std::string ServerLaunchOutputs::debugString() const {
  std::string text = stdoutText ? "Daemon stdout:\n\n" + *stdoutText + "\n\n" : "No daemon stdout\n\n";
  text += stderrText ? "Daemon stderr:\n\n" + *stderrText + "\n\n" : "No daemon stderr\n\n";
  return text;
}

std::string ServerLaunchOutputs::toString() const { return "ServerLaunchOutputs{" + debugString() + "}"; }

std::string ServerLaunchResult::ServerDied::toString() const {
  return "ProcessDied{server=" + server->toString() + ", outputs=" + outputs.toString() + "}";
}

const std::shared_ptr<LaunchedServer>& ServerLaunchResult::server() const {
  // This compiles because all the alternatives have a `server` member. The spelled-out return type
  // keeps the result a reference into `value`, so it must not outlive this object.
  return std::visit([](const auto& outcome) -> const std::shared_ptr<LaunchedServer>& { return outcome.server; },
                    value);
}

}  // namespace brod::client
