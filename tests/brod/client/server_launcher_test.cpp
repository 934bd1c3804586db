/*
 * Checks how the launcher finds or starts a daemon: the retry loop by itself, the texts about a
 * daemon's output, and launchOrConnectToServer as a whole. The launch tests play the daemon with
 * files in a temporary directory, a held lock, a loopback port and a start hook, so no real daemon
 * runs. With the daemon lock held, the launcher reads the process ID and port files and connects.
 * With the lock free, it calls the start hook and waits for the new server to take the lock.
 */
#include "brod/client/server_launcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "brod/client/exit_request.h"
#include "platform/file_lock.h"
#include "platform/fs.h"
#include "platform/net.h"
#include "platform/process.h"
#include "support/current_process.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"

namespace brod::client {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using testing_support::LoopbackServer;
using testing_support::TempDir;

// A step that yields nothing and does not fail, so a time-out leaves no failure to name as its
// cause.
std::optional<int> noValue(const LogFunction&) { return std::nullopt; }

// An empty result means try again: two empty tries are followed by the value, and no further try
// is made after it.
TEST(RetryWithTimeout, ReturnsTheFirstValue) {
  int tries = 0;
  std::function<std::optional<int>(const LogFunction&)> step = [&](const LogFunction&) -> std::optional<int> {
    if (++tries < 3) return std::nullopt;
    return 42;
  };
  EXPECT_EQ(ServerLauncher::retryWithTimeout<int>(1000, "m", step, [](const std::string&) {}), 42);
  EXPECT_EQ(tries, 3);
}

TEST(RetryWithTimeout, TimesOutPausingBetweenTriesWithTheLastFailureAsCause) {
  int tries = 0;
  std::function<std::optional<int>(const LogFunction&)> failing = [&](const LogFunction&) -> std::optional<int> {
    ++tries;
    throw platform::Failure(platform::kException, "try " + std::to_string(tries));
  };
  try {
    ServerLauncher::retryWithTimeout<int>(40, "gave up", failing, [](const std::string&) {});
    FAIL();
  } catch (const platform::Failure& failure) {
    EXPECT_EQ(failure.message(), "gave up (timeout was 40ms)");
    // The count in the message ties the cause to the last try; keeping the first failure instead
    // would give "try 1".
    EXPECT_EQ(platform::messageOf(failure.cause()), "try " + std::to_string(tries));
  }
  // With a pause of at least 1 ms, 40 ms hold the first try and at most 40 more.
  EXPECT_LE(tries, 41);  // 1 ms between tries

  std::function<std::optional<int>(const LogFunction&)> nothing = noValue;
  try {
    // A time-out of 0 has passed before the first try, so the step is not called and the cause
    // stays null.
    ServerLauncher::retryWithTimeout<int>(0, "never ran", nothing, [](const std::string&) {});
    FAIL();
  } catch (const platform::Failure& failure) {
    EXPECT_EQ(failure.message(), "never ran (timeout was 0ms)");
    EXPECT_EQ(failure.cause(), nullptr);
  }
}

TEST(RetryWithTimeout, StartsNoTryOnceTheTimeOutHasPassed) {
  // A try of 9 ms and the pause after it use up the 10 ms time-out.
  auto start = std::chrono::steady_clock::now();
  std::vector<double> startedAt;
  std::function<std::optional<int>(const LogFunction&)> slow = [&](const LogFunction&) -> std::optional<int> {
    startedAt.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    std::this_thread::sleep_for(std::chrono::milliseconds(9));
    return std::nullopt;
  };
  EXPECT_THROW(ServerLauncher::retryWithTimeout<int>(10, "m", slow, [](const std::string&) {}), platform::Failure);
  ASSERT_FALSE(startedAt.empty());
  // The second try could start at 9 + 1 = 10 ms at the earliest, which is no longer inside the
  // time-out.
  EXPECT_LT(startedAt.back(), 10.0);
}

// A missing stream gets a line of its own instead of an empty section, and toString wraps the very
// same text.
TEST(ServerLaunchOutputs, DebugStringNamesMissingStreams) {
  struct Case {
    std::optional<std::string> out, err;
    std::string text;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, "No daemon stdout\n\nNo daemon stderr\n\n"},
      {"o", std::nullopt, "Daemon stdout:\n\no\n\nNo daemon stderr\n\n"},
      {std::nullopt, "boom", "No daemon stdout\n\nDaemon stderr:\n\nboom\n\n"},
  };
  for (const auto& c : cases) {
    ServerLaunchOutputs outputs{c.out, c.err};
    EXPECT_EQ(outputs.debugString(), c.text);
    EXPECT_EQ(outputs.toString(), "ServerLaunchOutputs{" + c.text + "}");
  }
}

// A daemon handle whose liveness the test decides.
class FakeServer : public LaunchedServer {
 public:
  explicit FakeServer(bool alive) : alive_(alive) {}
  bool isAlive() override { return alive_; }
  std::string toString() const override { return "FakeServer"; }

 private:
  bool alive_;
};

// Sets up a daemon directory and records what the launcher does with it: the starts, the reports
// of dead servers and the log lines. A test calls request() first, as that creates the directory,
// then arranges the lock and the files, and launches.
class LaunchOrConnect : public ::testing::Test {
 protected:
  std::string daemonDir() const { return dir_.file("out/brod-daemon"); }
  void writeEntry(const std::string& name, const std::string& content) const {
    dir_.write("out/brod-daemon/" + name, content);
  }

  // The callbacks capture the fixture, so a request must not outlive it. They look up startHook_
  // when called, which lets a test replace the hook after the request is made.
  ServerLauncher::LaunchRequest request(std::int32_t timeoutMillis = 300) {
    platform::createPrivateDirectories(daemonDir());
    ServerLauncher::LaunchRequest request{lock::Locks::files(daemonDir()),
                                          daemonDir(),
                                          timeoutMillis,
                                          [this](const std::string& dir, const lock::Locks& locks) {
                                            // Counted before the hook runs, so that starts which
                                            // throw are counted too.
                                            ++starts_;
                                            return startHook_(dir, locks);
                                          },
                                          [this](const ServerLaunchResult::ServerDied& died) {
                                            died_.push_back(died.toString());
                                            // Leaves the launcher by an exception, after the
                                            // report has been recorded for the test to look at.
                                            throw ExitRequest{1};
                                          },
                                          [this](const std::string& line) { log_.push_back(line); },
                                          true};
    return request;
  }
  // Makes daemonLock look held by a serving daemon.
  void holdDaemonLock() {
    // Kept in a member, so the lock stays held until the fixture goes away. The file lies in the
    // directory that request() creates.
    daemonLock_ = std::make_unique<platform::LockFile>(daemonDir() + "/daemonLock");
    ASSERT_TRUE(daemonLock_->tryLock());
  }

  // Returns the report with its chain of causes, which the tests search for the inner errors. A
  // launch that succeeds gives "no failure", so the text checks fail visibly.
  std::string failureReport(const ServerLauncher::LaunchRequest& request) {
    try {
      ServerLauncher::launchOrConnectToServer(request);
    } catch (const platform::Failure& failure) {
      return failure.fullReport();
    }
    return "no failure";
  }

  TempDir dir_;
  int starts_ = 0;
  // Fails by default, so a test that expects no start need not set a hook: an unwanted start turns
  // up as this failure.
  ServerLauncher::InitServer startHook_ = [](const std::string&,
                                             const lock::Locks&) -> std::shared_ptr<LaunchedServer> {
    throw platform::Failure(platform::kIOException, "unexpected start");
  };
  std::vector<std::string> died_;
  std::vector<std::string> log_;
  std::unique_ptr<platform::LockFile> daemonLock_;
};

TEST_F(LaunchOrConnect, ConnectsToTheServingDaemonWithoutStartingOne) {
  LoopbackServer server([](int fd) { LoopbackServer::receive(fd, 1); });
  auto req = request();
  holdDaemonLock();
  // The test's own process ID serves as the daemon's, since it surely names a running process.
  writeEntry("processId", std::to_string(testing_support::currentProcessId()));
  writeEntry("socketPort", std::to_string(server.port()));

  ServerLauncher::Launched launched = ServerLauncher::launchOrConnectToServer(req);
  ASSERT_NE(launched.socket, nullptr);
  EXPECT_EQ(launched.socket->remotePort(), server.port());
  EXPECT_EQ(launched.server->toString(),
            "LaunchedServer.OsProcess{process=" + std::to_string(testing_support::currentProcessId()) + "}");
  // The server script waits for one byte; this lets it finish.
  launched.socket->write("x");
  launched.close();
  EXPECT_EQ(starts_, 0);

  const char* prefixes[] = {"Acquiring the launcher lock: FileLock{@",
                            "launchOrConnectToServer attempt",
                            "Checking if the daemon lock is available: FileLock{@",
                            "The daemon lock is not available, there is already a server running.",
                            "Trying to read the process ID of a running daemon from ",
                            "Read PID: ",
                            "Reading server port: ",
                            "Read server port",
                            "Connecting: "};
  // Must be fatal, because the loop below indexes the prefixes by the length of the log. The exact
  // count also means that a line added to the launcher's log on this path needs a prefix here.
  ASSERT_EQ(log_.size(), std::size(prefixes));
  for (std::size_t i = 0; i < log_.size(); ++i) EXPECT_THAT(log_[i], StartsWith(prefixes[i]));
  EXPECT_EQ(log_[4], "Trying to read the process ID of a running daemon from " + daemonDir() + "/processId");
  EXPECT_EQ(log_[8], "Connecting: " + std::to_string(server.port()));
  // The launcher lock is free again.
  EXPECT_TRUE(req.locks.launcherLock->probe());
}

TEST_F(LaunchOrConnect, NegativeProcessIdIsTakenAsRunningWithoutLookup) {
  LoopbackServer server([](int fd) { LoopbackServer::receive(fd, 1); });
  auto req = request();
  holdDaemonLock();
  // The text of the server below is "LaunchedServer@" and not the OsProcess form, which shows that
  // no process was looked up for a negative ID.
  writeEntry("processId", "-1");
  // A leading plus sign is accepted in the port file.
  writeEntry("socketPort", "+" + std::to_string(server.port()));
  auto launched = ServerLauncher::launchOrConnectToServer(req);
  EXPECT_THAT(launched.server->toString(), StartsWith("LaunchedServer@"));
  launched.socket->write("x");
}

TEST_F(LaunchOrConnect, StaleProcessIdTimesOutWithItsCauseAndACollapsedLog) {
  platform::ProcessSpec spec;
  // This test program itself, told to run no test: a child that ends at once on every system.
  spec.command = {platform::executablePath(), "--gtest_filter=-*"};
  spec.stdOut = platform::Redirect::null();
  auto ended = platform::Process::start(spec);
  // Waiting for the child makes sure that its ID belongs to an ended process before it is written
  // as the daemon's.
  ended->waitFor();
  auto req = request(300);
  holdDaemonLock();
  writeEntry("processId", std::to_string(ended->pid()));
  std::string report = failureReport(req);
  EXPECT_THAT(report, StartsWith("java.lang.Exception: server launch failed (timeout was 300ms)"));
  // The wait for the server's status is shorter than the whole launch: 100 ms of 300 here, and 50
  // ms of 150 in the test of a failing start hook. Several attempts thus fit into one launch.
  EXPECT_THAT(report, HasSubstr("Failed to determine server status (timeout was 100ms)"));
  EXPECT_THAT(report, HasSubstr("No process found for PID " + std::to_string(ended->pid())));
  // Hundreds of tries, a handful of log lines each, kept to a few lines per attempt.
  EXPECT_LT(log_.size(), 60u);
  EXPECT_THAT(log_, ::testing::Contains(HasSubstr("next tries logged the same lines")));
}

// The port file is missing, a link, malformed, out of range or names a port that refuses. None of
// these ends the launch early, and the report names the last cause.
TEST_F(LaunchOrConnect, UnreadablePortFilesAndRefusedConnectionsAreRetriedUntilTheTimeOut) {
  const testing_support::RefusingPort refusing;
  struct Case {
    std::optional<std::string> port;
    std::string cause;
    bool linked = false;
  };
  // The link's target holds a well-formed port number, so the failure can come from the link alone
  // and not from the content.
  dir_.write("elsewhere", "4242");
  const Case cases[] = {
      {std::nullopt, "java.nio.file.NoSuchFileException"},
      {std::nullopt, "Refusing to follow a symbolic link", true},
      {"4242\n", "java.lang.NumberFormatException: For input string: \"4242\\n\" in " + daemonDir() + "/socketPort"},
      {"\x1b]0;owned\x07\x1b[2J\xff", "For input string: \"\\u001B]0;owned\\u0007\\u001B[2J\\xFF\" in "},
      {"70000", "port out of range:70000"},
      {std::to_string(refusing.port()), "java.net.ConnectException: Connection refused"},
  };
  // One request and one held lock serve the whole table; the port file is what changes between the
  // cases.
  auto req = request(150);
  holdDaemonLock();
  writeEntry("processId", "-1");
  for (const auto& c : cases) {
    // Clears what the previous case left, as the cases without content need the file to be absent.
    // For a link this removes the link and not its target.
    std::filesystem::remove(daemonDir() + "/socketPort");
    if (c.port) writeEntry("socketPort", *c.port);
    if (c.linked) {
      // With an error code the call reports a failure instead of throwing, and the case is skipped
      // where links cannot be made.
      std::error_code unsupported;  // Wine makes no symbolic links
      std::filesystem::create_symlink(dir_.file("elsewhere"), daemonDir() + "/socketPort", unsupported);
      if (unsupported) continue;
    }
    std::string report = failureReport(req);
    EXPECT_THAT(report, StartsWith("java.lang.Exception: server launch failed (timeout was 150ms)"));
    EXPECT_THAT(report, HasSubstr(c.cause));
    // Bytes from the file must not reach the terminal raw, where an escape sequence could change
    // the title or clear the screen.
    EXPECT_THAT(report, Not(HasSubstr("\x1b")));
  }
}

TEST_F(LaunchOrConnect, AGarbledProcessIdIsLoggedEscapedWithItsFile) {
  auto req = request(30);
  holdDaemonLock();
  // Begins with valid digits, yet the whole content is refused; the launcher does not settle for
  // the leading 12.
  writeEntry("processId", "12\x1b[2J");
  EXPECT_THAT(failureReport(req), HasSubstr("Failed to determine server status"));
  EXPECT_THAT(log_, ::testing::Contains("Read PID exception: java.lang.NumberFormatException: For input string: "
                                        "\"12\\u001B[2J\" in " +
                                        daemonDir() + "/processId"));
}

TEST_F(LaunchOrConnect, AStartHookThatFailsIsLoggedAndBecomesTheCause) {
  // The daemon lock is free in this test, so the launcher gets as far as starting a server.
  startHook_ = [](const std::string&, const lock::Locks&) -> std::shared_ptr<LaunchedServer> {
    throw platform::Failure(platform::kIOException, "Cannot run program \"java\"");
  };
  std::string report = failureReport(request(150));
  EXPECT_THAT(report,
              HasSubstr("Caused by: java.lang.Exception: Failed to determine server status (timeout was 50ms)"));
  EXPECT_THAT(report, HasSubstr("Caused by: java.io.IOException: Cannot run program \"java\""));
  EXPECT_THAT(log_,
              ::testing::Contains("The server could not be started: java.io.IOException: Cannot run program \"java\""));
  // A failed start is tried again, at most about once per millisecond: 150 ms give some 150
  // starts, and the limit leaves a little room.
  EXPECT_GT(starts_, 1);
  EXPECT_LE(starts_, 160);
}

TEST_F(LaunchOrConnect, ADaemonThatDiesWhileStartingIsReportedOnceEvenWithBadUtf8) {
  startHook_ = [this](const std::string&, const lock::Locks&) -> std::shared_ptr<LaunchedServer> {
    // The two bytes are not valid UTF-8. Each is replaced by U+FFFD, which is EF BF BD in the
    // expected text, so bad output cannot spoil the report.
    writeEntry("stdout", "bad\xFF\xFE!");
    writeEntry("stderr", "boom");
    return std::make_shared<FakeServer>(false);
  };
  auto req = request(300);
  EXPECT_THROW(ServerLauncher::launchOrConnectToServer(req), ExitRequest);
  // The exception from the died callback passes through the retry loop; were it taken for a failed
  // try, the server would be started again.
  EXPECT_EQ(starts_, 1);
  ASSERT_EQ(died_.size(), 1u);
  EXPECT_EQ(died_[0],
            "ProcessDied{server=FakeServer, outputs=ServerLaunchOutputs{Daemon stdout:\n\nbad\xEF\xBF\xBD\xEF\xBF\xBD!"
            "\n\nDaemon stderr:\n\nboom\n\n}}");
  // The launcher lock must be released on the way out by exception too, or the next launch would
  // find it held.
  EXPECT_TRUE(req.locks.launcherLock->probe());

  // An empty output file counts as absent.
  starts_ = 0;
  died_.clear();
  // The same request is used again and picks up this hook; the counters above were reset because
  // it writes to the same fixture.
  startHook_ = [this](const std::string&, const lock::Locks&) -> std::shared_ptr<LaunchedServer> {
    writeEntry("stdout", "");
    writeEntry("stderr", "");
    return std::make_shared<FakeServer>(false);
  };
  EXPECT_THROW(ServerLauncher::launchOrConnectToServer(req), ExitRequest);
  EXPECT_EQ(died_.at(0),
            "ProcessDied{server=FakeServer, outputs=ServerLaunchOutputs{No daemon stdout\n\nNo daemon "
            "stderr\n\n}}");
}

TEST_F(LaunchOrConnect, ADaemonThatNeverTakesTheLockIsGivenUpWithWhatItPrinted) {
  startHook_ = [this](const std::string&, const lock::Locks&) -> std::shared_ptr<LaunchedServer> {
    writeEntry("stdout", "still starting");
    // Alive, but without the lock: the launcher can neither connect nor report a death, so the
    // time-out has to end the wait.
    return std::make_shared<FakeServer>(true);
  };
  std::string report = failureReport(request(200));
  EXPECT_THAT(report, HasSubstr("The server FakeServer did not take the daemon lock within 200ms: Daemon stdout:\n\n"
                                "still starting\n\nNo daemon stderr"));
  // The wait for the lock uses up the whole time-out, so no second server is started beside the
  // first.
  EXPECT_EQ(starts_, 1);
}

}  // namespace
}  // namespace brod::client
