#pragma once
// The daemon client: one run carries one launcher invocation to the project's
// daemon and brings back its exit code.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "brod/client/client_init_data.h"
#include "brod/client/lock/locks.h"
#include "brod/client/server_launcher.h"

namespace brod::client {

class BrodServerLauncher : public ServerLauncher {
 public:
  static constexpr std::int32_t kLaunchTimeoutMillis = 10000;

  struct Options {
    Streams streams;
    std::map<std::string, std::string> env;  // sent whole to the daemon
    std::vector<std::string> args;
    std::optional<lock::Locks> memoryLock;           // used instead of the directory's lock files
    std::int32_t forceFailureForTestingMillis = -1;  // > 0 fails each run after its pumps start
    bool interactive = false;                        // a terminal console is attached
    std::string clientBrodVersion;
  };

  explicit BrodServerLauncher(Options options);
  virtual ~BrodServerLauncher() = default;

  /// Connects to the daemon of `daemonDir` (starting it when none serves),
  /// relays one command and returns its exit code. A daemon that dies while
  /// starting is reported on stderr and ends in ExitRequest{1}.
  std::int32_t run(const std::string& daemonDir, const std::optional<std::string>& javaHome, const LogFunction& log);

  /// The start hook: starts a daemon process for the directory.
  virtual std::shared_ptr<LaunchedServer> initServer(const std::string& daemonDir, const lock::Locks& locks) = 0;

  /// Fails after the forced-failure delay when it is positive.
  void forceTestFailure(const std::string& daemonDir, const LogFunction& log) const;

 private:
  Streams streams_;
  std::optional<lock::Locks> memoryLock_;
  std::int32_t forceFailureForTestingMillis_;
  // What every run sends; the JVM home and the properties are filled per run.
  ClientInitData initData_;
};

}  // namespace brod::client
