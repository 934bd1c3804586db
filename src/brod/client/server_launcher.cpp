/*
 * Finds or starts the daemon of a directory and connects to it. Two retry loops nest: the outer
 * one, run under the launcher lock, repeats whole attempts, and in each attempt an inner one
 * settles whether a daemon is serving. The daemon lock is the evidence for that: if it is free a
 * daemon is started and watched until it takes the lock or dies, and if it is held the process ID
 * file identifies the holder. Only then is the port file read and the socket opened.
 */
#include "brod/client/server_launcher.h"

#include "brod/constants/out_files.h"
#include "platform/fs.h"
#include "platform/net.h"
#include "platform/process.h"
#include "platform/text.h"

namespace brod::client {
namespace {

using brod::constants::DaemonFiles;

std::string entry(const std::string& daemonDir, std::string_view name) { return daemonDir + "/" + std::string(name); }

// A state file whose content is not a number: a half-written file, or one
// another program wrote. Its content is quoted escaped, since it may hold
// anything, and the file is named so that it can be found and removed.
template <class Number>
Number readNumberFile(const std::string& path, std::optional<Number> (*parse)(std::string_view)) {
  std::string content = platform::readFileNoFollow(path);
  // The parser alone decides what counts as a number. Its empty result becomes a failure that
  // leads to another try, so a file caught half-written can be read again once it is complete.
  std::optional<Number> number = parse(content);
  if (!number) {
    throw platform::Failure(
        platform::kNumberFormatException,
        "For input string: \"" + platform::escapeForMessage(content) + "\" in " + platform::absolutePath(path));
  }
  return *number;
}

std::int64_t readProcessId(const std::string& path) { return readNumberFile(path, brod::constants::parseProcessId); }

std::int32_t readSocketPort(const std::string& path) { return readNumberFile(path, brod::constants::parseSocketPort); }

// The port file is only as trustworthy as whoever listens on the port: the
// init data carries the whole environment, so it goes only to our own user.
void requireOwnListener(const platform::TcpConnection& socket) {
  // The owner is looked up by this connection's own pair of ports, so the check needs a connected
  // socket and must come before anything is sent. An unknown owner is refused just like a foreign
  // one.
  auto owner = platform::loopbackPeerOwnerOf(socket.localPort(), socket.remotePort());
  const std::string self = platform::currentUserId();
  if (!owner) {
    throw platform::ioFailure("Refusing to talk to port " + std::to_string(socket.remotePort()) +
                              ": cannot tell which user listens on it");
  }
  if (*owner != self) {
    throw platform::ioFailure("Refusing to talk to port " + std::to_string(socket.remotePort()) +
                              ": it belongs to user " + *owner + ", not to user " + self);
  }
}

// One try of the outer loop: it returns a value or throws, and never yields an empty result.
std::optional<ServerLauncher::Launched> launchAttempt(const ServerLauncher::LaunchRequest& request,
                                                      const LogFunction& log) {
  try {
    log("launchOrConnectToServer attempt");
    // A third of the launch time-out, so that a status step which keeps failing leaves room for
    // further attempts: 10000 ms gives 3333 ms. The wait for the daemon lock gets the full
    // time-out instead, and may outlast both loops' limits, since they look at the clock only
    // between tries.
    std::int64_t statusTimeout = request.launchTimeoutMillis / 3;
    ServerLaunchResult result = ServerLauncher::ensureServerIsRunning(
        request.locks, request.daemonDir, request.initServer, statusTimeout, request.launchTimeoutMillis, log);
    // If the callback returns, the failure thrown after it makes the outer loop try again with a
    // new daemon. To end the launch at once the callback can throw ExitRequest, which is not a
    // std::exception and so passes this catch and the one in the retry loop.
    if (auto* died = std::get_if<ServerLaunchResult::ServerDied>(&result.value)) {
      request.onServerDied(*died);
      throw platform::Failure(platform::kException, died->toString());
    }
    log("Reading server port: " + platform::absolutePath(request.daemonDir));
    std::int32_t port = readSocketPort(entry(request.daemonDir, DaemonFiles::socketPort));
    log("Read server port");
    ServerLauncher::Launched launched{nullptr, result.server()};
    if (request.openSocket) {
      log("Connecting: " + std::to_string(port));
      launched.socket = platform::TcpConnection::connectLoopback(port);
      requireOwnListener(*launched.socket);
    }
    return launched;
  } catch (const std::exception&) {
    // The description of the original failure becomes the message and the failure itself the
    // cause, so the time-out error that the retry loop finally throws can still be traced back to
    // it.
    throw platform::Failure(platform::kRuntimeException, platform::describe(std::current_exception()),
                            std::current_exception());
  }
}

}  // namespace

void ServerLauncher::Launched::close() {
  // The socket is null when the request did not ask for one.
  if (socket) socket->close();
}

ServerLauncher::Launched ServerLauncher::launchOrConnectToServer(const LaunchRequest& request) {
  request.log("Acquiring the launcher lock: " + request.locks.launcherLock->toString());
  // Holding the launcher lock over the whole retry keeps two clients from both finding the daemon
  // lock free and each starting a daemon. The launch time-out starts only once the lock is held,
  // so waiting for another client does not use it up. The lock is released on return, before any
  // command is relayed.
  return lock::withLock(*request.locks.launcherLock, [&] {
    return retryWithTimeout<Launched>(
        request.launchTimeoutMillis, "server launch failed",
        [&](const LogFunction& log) { return launchAttempt(request, log); }, request.log);
  });
}

// Does not take the launcher lock itself, so a caller that competes with other clients must
// already hold it.
ServerLaunchResult ServerLauncher::ensureServerIsRunning(const lock::Locks& locks, const std::string& daemonDir,
                                                         const InitServer& initServer, std::int64_t statusTimeoutMillis,
                                                         std::int64_t lockWaitMillis, const LogFunction& log) {
  platform::createPrivateDirectories(daemonDir);
  log("Checking if the daemon lock is available: " + locks.daemonLock->toString());
  return retryWithTimeout<ServerLaunchResult>(
      statusTimeoutMillis, "Failed to determine server status",
      [&](const LogFunction& log) -> std::optional<ServerLaunchResult> {
        // Probing takes the lock for a moment and gives it back, so it is free again for the
        // daemon started below.
        if (locks.daemonLock->probe()) {
          log("The daemon lock is available, starting the server.");
          std::shared_ptr<LaunchedServer> server;
          try {
            server = initServer(daemonDir, locks);
          } catch (const std::exception&) {
            // Kept as the cause of the time-out error and in the log, so a
            // daemon that cannot even be started says why.
            log("The server could not be started: " + platform::describe(std::current_exception()));
            // Rethrown so that the retry loop records it as the last failure and tries again until
            // the status time-out.
            throw;
          }
          log("The server has started: " + server->toString());
          log("Waiting for the server to take the daemon lock: " + locks.daemonLock->toString());
          if (auto outputs = waitUntilDaemonTakesTheLock(*locks.daemonLock, daemonDir, *server, lockWaitMillis)) {
            log("The server " + server->toString() + " failed to start: " + outputs->toString());
            return ServerLaunchResult{ServerLaunchResult::ServerDied{server, *outputs}};
          }
          log("The server " + server->toString() + " has taken the daemon lock: " + locks.daemonLock->toString());
          return ServerLaunchResult{ServerLaunchResult::Success{server}};
        }
        log("The daemon lock is not available, there is already a server running.");
        std::string pidFile = platform::absolutePath(entry(daemonDir, DaemonFiles::processId));
        log("Trying to read the process ID of a running daemon from " + pidFile);
        std::int64_t pid;
        try {
          pid = readProcessId(pidFile);
        } catch (const platform::Failure&) {
          log("Read PID exception: " + platform::describe(std::current_exception()));
          // An empty result means "try again": the daemon may hold its lock before its process ID
          // can be read.
          return std::nullopt;
        }
        log("Read PID: " + std::to_string(pid));
        // A negative ID names no process, so the handle is the generic one, whose isAlive() stays
        // true.
        if (pid < 0) return ServerLaunchResult{ServerLaunchResult::AlreadyRunning{std::make_shared<LaunchedServer>()}};
        auto process = platform::Process::find(pid);
        // The file may still hold the ID of an earlier daemon that has ended. Throwing leads to
        // another try, which probes the lock and reads the file afresh.
        if (!process) throw platform::Failure(platform::kException, "No process found for PID " + std::to_string(pid));
        return ServerLaunchResult{
            ServerLaunchResult::AlreadyRunning{std::make_shared<LaunchedServer::OsProcess>(process)}};
      },
      log);
}

std::optional<ServerLaunchOutputs> ServerLauncher::waitUntilDaemonTakesTheLock(lock::Lock& daemonLock,
                                                                               const std::string& daemonDir,
                                                                               LaunchedServer& server,
                                                                               std::int64_t timeoutMillis) {
  // A steady clock keeps the limit independent of changes to the system time.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMillis);
  for (;;) {
    // A failed probe means that somebody holds the lock, which is taken as the daemon being up.
    // The lock is looked at before the process and the clock, so even a time-out of 0 gets one
    // full check.
    if (!daemonLock.probe()) return std::nullopt;
    if (auto outputs = checkIfLaunchFailed(daemonDir, server)) return outputs;
    if (std::chrono::steady_clock::now() >= deadline) {
      throw platform::Failure(platform::kException,
                              "The server " + server.toString() + " did not take the daemon lock within " +
                                  std::to_string(timeoutMillis) + "ms: " + readOutputs(daemonDir).debugString());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

std::optional<ServerLaunchOutputs> ServerLauncher::checkIfLaunchFailed(const std::string& daemonDir,
                                                                       LaunchedServer& server) {
  // A plain LaunchedServer reports itself alive at all times, so for such a handle only the
  // deadline can end the wait without the lock.
  if (server.isAlive()) return std::nullopt;
  return readOutputs(daemonDir);
}

ServerLaunchOutputs ServerLauncher::readOutputs(const std::string& daemonDir) {
  auto read = [&](std::string_view name) -> std::optional<std::string> {
    // A file that is missing, unreadable or empty counts as no output, so that reporting a dead
    // daemon does not itself fail over its output files.
    try {
      std::string bytes = platform::readFileNoFollow(platform::absolutePath(entry(daemonDir, name)));
      if (bytes.empty()) return std::nullopt;
      // Leniently: a daemon that died printing bytes that are not UTF-8 has
      // still died, and must be reported, not started again.
      return platform::decodeUtf8Replacing(bytes);
    } catch (const platform::Failure&) {
      return std::nullopt;
    }
  };
  return ServerLaunchOutputs{read(DaemonFiles::stdoutFile), read(DaemonFiles::stderrFile)};
}

}  // namespace brod::client
