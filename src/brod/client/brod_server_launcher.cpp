// How the launcher and the daemon meet.
//
// A project's daemon is a long-lived JVM; the launcher is a short-lived native
// process started once per command. They share nothing but a daemon directory
// (<output directory>/brod-daemon) and a loopback TCP port.
//
// Files and locks. The directory holds two lock files. "daemonLock" is the
// daemon's sign of life: a serving daemon holds an exclusive lock on it for as
// long as it runs, and the operating system drops that lock when the process
// ends, even by a crash. So a free daemonLock means nobody serves, whatever
// stale "processId" and "socketPort" files remain. "launcherLock" serialises
// launchers: a client holds it while it finds, starts and connects to the
// daemon, so two launchers started at once never start two daemons. The locks
// are Linux open-file-description locks, which a JVM's FileChannel locks
// conflict with in both directions.
//
// Retries. Under launcherLock the client runs launch attempts until one
// connects or 10 s pass. An attempt first runs the status step (for up to a
// third of that): probe daemonLock; when free, start the daemon through the
// start hook (the launcher redirects its output into "stdout" and "stderr" of
// the directory) and poll every millisecond until it holds the lock or its
// process ends; when held, read the daemon's "processId" and check that the
// process lives. The attempt then reads "socketPort" and connects, refusing a
// listener owned by another user. Every try that does not succeed is followed
// by a 1 ms pause, and repeated log lines are counted, not kept. A started
// daemon that dies before taking the lock is shown to the user with what it
// printed, and the launcher ends with status 1 rather than start it again.
//
// The framed stream. The client sends the init data (arguments, environment,
// user-set properties, console flag, versions) and then, unframed, whatever
// arrives on its standard input. The daemon answers with frames: a header
// byte 1-126 carries that many bytes of stdout, 128-255 carry 256-H bytes of
// stderr, 127 is a heartbeat, and 0 is followed by the exit code. After the
// client logic, the calling thread decodes the frames itself, and a helper
// thread copies standard input, polling it every millisecond (none is started
// for an input that can never report a ready byte, such as /dev/null); the
// run ends when the exit code arrives (or the connection closes without one,
// which is an error). Chunks for one
// stream that have already arrived whole are written with one call; a chunk
// never waits for the daemon to send more.
//
// The 101 restart. An exit code of 101 asks the launcher to run the client
// again, up to ten more times: each run builds new locks and a new
// connection, and the previous run's input pump is stopped and joined first.

#include "brod/client/brod_server_launcher.h"

#include <chrono>
#include <thread>

#include "brod/client/client_init_data.h"
#include "brod/client/client_util.h"
#include "brod/client/exit_request.h"
#include "platform/byte_stream.h"
#include "platform/fs.h"
#include "platform/net.h"

namespace brod::client {

BrodServerLauncher::BrodServerLauncher(Options options)
    : streams_(std::move(options.streams)),
      memoryLock_(std::move(options.memoryLock)),
      forceFailureForTestingMillis_(options.forceFailureForTestingMillis),
      initData_{options.interactive,    std::move(options.clientBrodVersion),
                std::nullopt,           std::move(options.args),
                std::move(options.env), {}} {}

std::int32_t BrodServerLauncher::run(const std::string& daemonDir, const std::optional<std::string>& javaHome,
                                     const LogFunction& log) {
  platform::createPrivateDirectories(daemonDir);
  initData_.clientJavaVersion = javaHome;
  initData_.userSpecifiedProperties = ClientUtil::getUserSetProperties();
  const ClientInitData& initData = initData_;
  lock::Locks locks = memoryLock_ ? *memoryLock_ : lock::Locks::files(daemonDir);
  log("launchOrConnectToServer: " + identityText("Locks", &locks));

  LaunchRequest request{locks,
                        daemonDir,
                        kLaunchTimeoutMillis,
                        [this](const std::string& dir, const lock::Locks& held) { return initServer(dir, held); },
                        [this](const ServerLaunchResult::ServerDied& died) {
                          streams_.stdErr->write("Server died during startup:\n" + died.toString() + "\n");
                          streams_.stdErr->flush();
                          throw ExitRequest{1};
                        },
                        log,
                        true};
  Launched launched = launchOrConnectToServer(request);
  struct CloseLaunched {
    Launched& launched;
    ~CloseLaunched() { launched.close(); }
  } closeLaunched{launched};

  log("runWithConnection: " + identityText("Launched", &launched));
  std::int32_t code = runWithConnection(
      launched.socket, streams_,
      [&](platform::OutputStream& out) {
        log("Sending init data: " + initData.toString());
        initData.write(out);
        log("Init data sent.");
      },
      [&] {
        log("running client logic");
        forceTestFailure(daemonDir, log);
      },
      connectionName(*launched.socket));
  log("runWithConnection exit code: " + std::to_string(code));
  return code;
}

void BrodServerLauncher::forceTestFailure(const std::string& daemonDir, const LogFunction& log) const {
  std::int32_t delay = forceFailureForTestingMillis_;
  if (delay <= 0) {
    log("No force failure for testing: " + daemonDir);
    return;
  }
  log("Force failure for testing in " + std::to_string(delay) + "ms: " + daemonDir);
  std::this_thread::sleep_for(std::chrono::milliseconds(delay));
  throw platform::Failure(platform::kException, "Force failure for testing: " + daemonDir);
}

}  // namespace brod::client
