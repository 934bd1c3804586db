#pragma once
// The launcher's daemon client: a client run whose start hook launches the
// project's daemon JVM with the launcher's class path.

#include <string>
#include <vector>

#include "brod/client/brod_server_launcher.h"
#include "brod/constants/out_files.h"

namespace brod::launcher {

class LauncherDaemonClient final : public client::BrodServerLauncher {
 public:
  LauncherDaemonClient(Options options, constants::OutFolderMode mode, std::vector<std::string> classPath)
      : BrodServerLauncher(std::move(options)), mode_(mode), classPath_(std::move(classPath)) {}

  /// Starts the daemon JVM for the directory; start failures propagate.
  std::shared_ptr<client::LaunchedServer> initServer(const std::string& daemonDir,
                                                     const client::lock::Locks& locks) override;

 private:
  constants::OutFolderMode mode_;
  std::vector<std::string> classPath_;
};

}  // namespace brod::launcher
