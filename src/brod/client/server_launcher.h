#pragma once
// Finding or starting the daemon of a daemon directory, connecting to it, and
// relaying one command over the connection.

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "brod/client/launched_server.h"
#include "brod/client/lock/locks.h"
#include "brod/client/repeat_collapsing_log.h"
#include "brod/client/server_launch_result.h"
#include "brod/relay/proxy_stream.h"
#include "platform/failure.h"
#include "platform/thread.h"

namespace platform {
class BufferedInputStream;
class InputStream;
class OutputStream;
class TcpConnection;
}  // namespace platform

namespace brod::relay {
class InputPumper;
}

namespace brod::client {

class ServerLauncher {
 public:
  /// The three standard streams one client run relays. (The C library's
  /// macros take the plain names.)
  struct Streams {
    std::shared_ptr<platform::InputStream> stdIn;
    std::shared_ptr<platform::OutputStream> stdOut;
    std::shared_ptr<platform::OutputStream> stdErr;
  };

  /// The connected socket (none when no socket was asked for) and the daemon.
  struct Launched {
    std::shared_ptr<platform::TcpConnection> socket;
    std::shared_ptr<LaunchedServer> server;
    /// Closes the socket; never fails.
    void close();
  };

  /// Starts a daemon for the directory and returns its handle.
  using InitServer =
      std::function<std::shared_ptr<LaunchedServer>(const std::string& daemonDir, const lock::Locks& locks)>;
  /// Called when a daemon this client started died before taking its lock.
  using OnServerDied = std::function<void(const ServerLaunchResult::ServerDied&)>;

  struct LaunchRequest {
    lock::Locks locks;
    std::string daemonDir;
    std::int32_t launchTimeoutMillis = 10000;
    InitServer initServer;
    OnServerDied onServerDied;
    LogFunction log;
    bool openSocket = true;
  };

  /// Under the launcher lock, retries launch attempts (status step, port,
  /// connect) until one succeeds or the launch time-out passes.
  static Launched launchOrConnectToServer(const LaunchRequest& request);

  /// The status step, retried for `statusTimeoutMillis`; a started daemon gets
  /// up to `lockWaitMillis` to take the daemon lock.
  static ServerLaunchResult ensureServerIsRunning(const lock::Locks& locks, const std::string& daemonDir,
                                                  const InitServer& initServer, std::int64_t statusTimeoutMillis,
                                                  std::int64_t lockWaitMillis, const LogFunction& log);

  /// Runs `step` until it yields a value, pausing 1 ms between tries. After
  /// `timeoutMillis` fails with errorMessage + " (timeout was <n>ms)", caused
  /// by the last failure of the step. Each try's log lines go through `log`,
  /// with repeated tries collapsed.
  template <typename T>
  static T retryWithTimeout(std::int64_t timeoutMillis, const std::string& errorMessage,
                            const std::function<std::optional<T>(const LogFunction&)>& step, const LogFunction& log);

  /// None once the daemon holds the lock; its outputs when its process ended
  /// first. Throws, with what it printed so far, when it does neither within
  /// `timeoutMillis`.
  static std::optional<ServerLaunchOutputs> waitUntilDaemonTakesTheLock(lock::Lock& daemonLock,
                                                                        const std::string& daemonDir,
                                                                        LaunchedServer& server,
                                                                        std::int64_t timeoutMillis);
  /// None while the server's process lives, else readOutputs(daemonDir).
  static std::optional<ServerLaunchOutputs> checkIfLaunchFailed(const std::string& daemonDir, LaunchedServer& server);
  /// The non-empty "stdout" and "stderr" of the directory, decoded leniently.
  static ServerLaunchOutputs readOutputs(const std::string& daemonDir);

  /// Both pumps of one connection.
  struct Pumpers;

  /// Builds both pumps and starts the input pump's thread ("inPump-" + name),
  /// unless standard input can never report a ready byte. The output pump
  /// runs on the caller, in runWithConnection.
  static Pumpers startStreamPumpers(std::shared_ptr<platform::BufferedInputStream> socketIn,
                                    std::shared_ptr<platform::OutputStream> socketOut, const Streams& streams,
                                    const std::string& connectionName);

  /// Sends the init data, relays the streams and returns the exit code. The
  /// input pump is stopped and joined before this returns, so no byte of
  /// standard input is read for a run that is over.
  static std::int32_t runWithConnection(const std::shared_ptr<platform::TcpConnection>& socket, const Streams& streams,
                                        const std::function<void(platform::OutputStream&)>& sendInitData,
                                        const std::function<void()>& clientLogic, const std::string& connectionName);

  /// "BrodServerLauncher[<local> -> <remote>]".
  static std::string connectionName(const platform::TcpConnection& socket);
};

struct ServerLauncher::Pumpers {
  std::unique_ptr<relay::ProxyStream::Pumper> output;
  std::shared_ptr<relay::InputPumper> input;
  platform::Thread inputThread;

  Pumpers() = default;
  Pumpers(Pumpers&&) = default;
  Pumpers& operator=(Pumpers&&) = default;
  /// Stops and joins the input pump when still running.
  ~Pumpers() { stopInput(); }
  /// Stops the input pump and waits for it.
  void stopInput();
  /// The received exit code; throws "Exit code not set on server exit" when none came.
  std::int32_t exitCode() const;
};

template <typename T>
T ServerLauncher::retryWithTimeout(std::int64_t timeoutMillis, const std::string& errorMessage,
                                   const std::function<std::optional<T>(const LogFunction&)>& step,
                                   const LogFunction& log) {
  auto start = std::chrono::steady_clock::now();
  auto elapsed = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  };
  std::exception_ptr lastFailure;
  RepeatCollapsingLog tries(log);
  while (elapsed() < timeoutMillis) {
    try {
      std::optional<T> result = step(tries.tryLog());
      tries.endTry();
      if (result) return std::move(*result);
    } catch (const std::exception&) {
      tries.endTry();
      lastFailure = std::current_exception();
    }
    // A pause after every try that yields no value, not only after failures:
    // a try that yields nothing would otherwise spin a core for the whole
    // time-out. The clock is read after the pause, so no try starts late.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  throw platform::Failure(platform::kException, errorMessage + " (timeout was " + std::to_string(timeoutMillis) + "ms)",
                          lastFailure);
}

}  // namespace brod::client
