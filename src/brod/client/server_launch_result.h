#pragma once
// What the status step of a launch attempt found out.

#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "brod/client/launched_server.h"

namespace brod::client {

/// What a daemon that died while starting left in its "stdout" and "stderr".
struct ServerLaunchOutputs {
  std::optional<std::string> stdoutText;
  std::optional<std::string> stderrText;

  /// "Daemon stdout:\n\n<text>\n\n" or "No daemon stdout\n\n", then the same for stderr.
  std::string debugString() const;
  /// "ServerLaunchOutputs{" + debugString() + "}".
  std::string toString() const;
};

struct ServerLaunchResult {
  /// This client started the daemon and the daemon took the daemon lock.
  struct Success {
    std::shared_ptr<LaunchedServer> server;
  };
  /// A daemon already held the daemon lock.
  struct AlreadyRunning {
    std::shared_ptr<LaunchedServer> server;
  };
  /// The daemon this client started ended before taking the daemon lock.
  struct ServerDied {
    std::shared_ptr<LaunchedServer> server;
    ServerLaunchOutputs outputs;
    /// "ProcessDied{server=<server>, outputs=<outputs>}".
    std::string toString() const;
  };

  std::variant<Success, AlreadyRunning, ServerDied> value;

  /// The daemon handle of any of the three outcomes.
  const std::shared_ptr<LaunchedServer>& server() const;
};

}  // namespace brod::client
