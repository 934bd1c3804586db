/*
 * Implements the client's start hook: it launches the daemon JVM for the given directory with the
 * stored mode and class path, and wraps the result as a LaunchedServer.
 */
#include "brod/launcher/launcher_daemon_client.h"

#include "brod/client/launched_server.h"
#include "brod/launcher/brod_process_launcher.h"

namespace brod::launcher {

std::shared_ptr<client::LaunchedServer> LauncherDaemonClient::initServer(const std::string& daemonDir,
                                                                         const client::lock::Locks&) {
  return std::make_shared<client::LaunchedServer::OsProcess>(
      BrodProcessLauncher::launchBrodDaemon(daemonDir, mode_, classPath_));
}

}  // namespace brod::launcher
