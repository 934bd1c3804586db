// Client runs against the JVM test daemon: real JVM locks, sockets and frames.

#include "brod/client/brod_server_launcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "brod/client/exit_request.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "platform/properties.h"
#include "support/jvm_daemon.h"
#include "support/memory_streams.h"
#include "support/temp_dir.h"

namespace brod::client {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing_support::MemoryInputStream;
using testing_support::MemoryOutputStream;

// Daemons started by any client of a test; all are killed when the test ends.
class DaemonRegistry {
 public:
  // Clients may run on several threads and each start hook registers its daemon from its own, so
  // access to the list is locked.
  void add(std::shared_ptr<platform::Process> process) {
    std::lock_guard guard(mutex_);
    processes_.push_back(std::move(process));
  }
  std::size_t count() {
    std::lock_guard guard(mutex_);
    return processes_.size();
  }
  std::shared_ptr<platform::Process> last() {
    // At least one daemon must be registered, because back() on an empty vector is undefined.
    std::lock_guard guard(mutex_);
    return processes_.back();
  }
  void killAll() {
    std::lock_guard guard(mutex_);
    for (auto& process : processes_) {
      process->destroyForcibly();
      // Waits for the process to be gone, so that no daemon outlives the test that started it.
      process->waitFor();
    }
  }

 private:
  std::mutex mutex_;
  std::vector<std::shared_ptr<platform::Process>> processes_;
};

// A client whose start hook starts the test daemon.
class TestDaemonClient : public BrodServerLauncher {
 public:
  // The registry is held by reference and must outlive the client; the properties are copied, so
  // later changes to the fixture's map don't reach this client.
  TestDaemonClient(Options options, DaemonRegistry& registry, std::map<std::string, std::string> daemonProperties)
      : BrodServerLauncher(std::move(options)), registry_(registry), daemonProperties_(std::move(daemonProperties)) {}

  std::shared_ptr<LaunchedServer> initServer(const std::string& daemonDir, const lock::Locks&) override {
    auto process = testing_support::startTestDaemon(daemonDir, daemonProperties_);
    // Registers before the launcher sees the process, so a daemon that dies during startup is
    // still counted.
    registry_.add(process);
    return std::make_shared<LaunchedServer::OsProcess>(process);
  }

 private:
  DaemonRegistry& registry_;
  std::map<std::string, std::string> daemonProperties_;
};

// What one client run left behind. code stays empty when the run throws, and then failure or
// exitRequested tells which way it ended.
struct RunOutcome {
  std::optional<std::int32_t> code;
  std::string failure;
  std::optional<int> exitRequested;
  std::string out;
  std::string err;
  std::vector<std::string> log;
};

// Runs clients against one daemon directory per test. The registry records how many daemons were
// really started, which is how the tests tell reuse from a new start.
class AgainstTheJvmDaemon : public ::testing::Test {
 protected:
  // Runs before the fixture's members are destroyed, so the daemons are gone before their
  // directory object is.
  void TearDown() override { registry_.killAll(); }

  std::string daemonDir() const { return dir_.file("out/brod-daemon"); }

  // Runs one new client to its end and turns both kinds of exception into fields, so that a test
  // can check failures like ordinary results.
  RunOutcome run(std::vector<std::string> args, std::shared_ptr<MemoryInputStream> in = nullptr,
                 std::map<std::string, std::string> env = {{"E1", "v1"}}) {
    RunOutcome outcome;
    auto out = std::make_shared<MemoryOutputStream>();
    auto err = std::make_shared<MemoryOutputStream>();
    if (!in) in = std::make_shared<MemoryInputStream>();
    BrodServerLauncher::Options options;
    // The launcher shares these streams, and the local pointers keep them readable after the run.
    options.streams = {in, out, err};
    options.env = std::move(env);
    options.args = std::move(args);
    options.clientBrodVersion = "9.9.9";
    TestDaemonClient client(options, registry_, daemonProperties_);
    try {
      outcome.code = client.run(daemonDir(), javaHome_, [&](const std::string& line) { outcome.log.push_back(line); });
    } catch (const platform::Failure& failure) {
      outcome.failure = failure.fullReport();
    } catch (const ExitRequest& request) {
      outcome.exitRequested = request.status;
    }
    // Reached after a caught exception too, so output relayed before a failure can still be
    // checked.
    outcome.out = out->content();
    outcome.err = err->content();
    return outcome;
  }

  testing_support::TempDir dir_;
  DaemonRegistry registry_;
  std::map<std::string, std::string> daemonProperties_;
  std::optional<std::string> javaHome_;
};

TEST_F(AgainstTheJvmDaemon, FirstRunStartsTheDaemonAndTheNextClientReusesIt) {
  // Of these two properties only foo.bar may reach the daemon; the check on "prop:java.foo" below
  // shows that the other was held back.
  platform::Properties::process().set("foo.bar", "1");
  platform::Properties::process().set("java.foo", "1");
  javaHome_ = "/opt/jdk";
  // The arguments double as commands for the test daemon: echo prints what it received, and exit=3
  // picks the code. EMPTY shows that a variable with an empty value is still sent.
  RunOutcome first = run({"echo", "exit=3"}, nullptr, {{"E1", "v1"}, {"EMPTY", ""}});
  ASSERT_EQ(first.code, 3) << first.failure << first.err;
  EXPECT_EQ(registry_.count(), 1u);
  // The daemon reports its directory in canonical form, so the expected lines need the same form
  // even if the temporary path runs through a link.
  std::string canonical = platform::canonicalPath(daemonDir());
  for (const std::string& line :
       std::vector<std::string>{"interactive=false", "clientBrodVersion=9.9.9", "clientJavaVersion=/opt/jdk",
                                "arg=echo", "arg=exit=3", "env:E1=v1", "env:EMPTY=", "prop:foo.bar=1",
                                ("daemon.args=" + canonical + " regular"), ("daemon.cwd=" + canonical + "/sandbox")}) {
    EXPECT_THAT(first.out, HasSubstr(line + "\n"));
  }
  EXPECT_THAT(first.out, Not(HasSubstr("prop:java.foo")));
  EXPECT_THAT(first.log, ::testing::Contains("The daemon lock is available, starting the server."));

  RunOutcome second = run({"out=again"});
  EXPECT_EQ(second.code, 0);
  EXPECT_EQ(second.out, "again\n");
  // Still one daemon: the second client found the lock taken and connected to the one already
  // running.
  EXPECT_EQ(registry_.count(), 1u);
  EXPECT_THAT(second.log, ::testing::Contains("The daemon lock is not available, there is already a server running."));
  EXPECT_THAT(second.log, ::testing::Contains("Read PID: " + std::to_string(registry_.last()->pid())));
}

// A restart request runs the same launcher again: the arguments are sent
// again, while the JVM home and the user-set properties are read anew.
TEST_F(AgainstTheJvmDaemon, ARepeatedRunOfOneLauncherSendsTheCurrentJvmHomeAndProperties) {
  auto out = std::make_shared<MemoryOutputStream>();
  BrodServerLauncher::Options options;
  options.streams = {std::make_shared<MemoryInputStream>(), out, std::make_shared<MemoryOutputStream>()};
  options.args = {"echo"};
  options.clientBrodVersion = "9.9.9";
  TestDaemonClient client(options, registry_, daemonProperties_);
  auto ignore = [](const std::string&) {};
  ASSERT_EQ(client.run(daemonDir(), std::string("/opt/first"), ignore), 0);
  // Set between the two runs, so its presence in the second output shows that properties are read
  // for each run.
  platform::Properties::process().set("repeated.run", "2");
  // Both runs write to the same stream, so the first run's length is needed to cut out what the
  // second one added.
  const std::size_t firstRunEnd = out->content().size();
  ASSERT_EQ(client.run(daemonDir(), std::string("/opt/second"), ignore), 0);
  const std::string secondRun = out->content().substr(firstRunEnd);
  for (const char* line : {"clientJavaVersion=/opt/second\n", "arg=echo\n", "prop:repeated.run=2\n"}) {
    EXPECT_THAT(secondRun, HasSubstr(line));
  }
  EXPECT_THAT(secondRun, Not(HasSubstr("/opt/first")));
}

TEST_F(AgainstTheJvmDaemon, RunsOfOneDaemonRelayStreamsAndExitCodes) {
  struct Case {
    std::vector<std::string> args;
    std::string stdIn;
    // Empty where the run has to fail because the daemon gave no exit code.
    std::optional<std::int32_t> code;
    std::string out;
    std::string err;
  };
  // 1 << 20 is 1048576 bytes for each of the two output streams.
  const std::size_t mib = 1 << 20;
  // The large case uses different patterns for stdout and stderr, so mixed-up streams would show.
  // "close" ends the connection without a code, which is a failure, while "halfexit" has to return
  // -1.
  const Case cases[] = {
      {{"exit=0"}, "", 0, "", ""},
      {{"out=o", "err=e", "exit=1"}, "", 1, "o\n", "e\n"},
      {{"exit=101"}, "", 101, "", ""},
      {{"exit=255"}, "", 255, "", ""},
      {{"heartbeat", "sleep=250", "out=after heartbeats"}, "", 0, "after heartbeats\n", ""},
      {{"cat=11"}, "typed input", 0, "typed input", ""},
      {{"big=" + std::to_string(mib)},
       "",
       0,
       testing_support::patternBytes(mib, 1),
       testing_support::patternBytes(mib, 2)},
      {{"out=partial", "close"}, "", std::nullopt, "partial\n", ""},
      {{"halfexit"}, "", -1, "", ""},
  };
  for (const auto& c : cases) {
    RunOutcome outcome = run(c.args, std::make_shared<MemoryInputStream>(c.stdIn));
    std::string name = c.args.front().substr(0, 20);
    EXPECT_EQ(outcome.code, c.code) << name << outcome.failure;
    // Compared inside EXPECT_TRUE so that a mismatch prints sizes and not a megabyte of bytes.
    EXPECT_TRUE(outcome.out == c.out) << name << ": " << outcome.out.size() << " bytes on stdout";
    EXPECT_TRUE(outcome.err == c.err) << name << ": " << outcome.err.size() << " bytes on stderr";
    if (!c.code) {
      EXPECT_THAT(outcome.failure, HasSubstr("Exit code not set on server exit")) << name;
    }
  }
  // Each case met the same daemon, which shows that it also survived the connection cut off by
  // "close".
  EXPECT_EQ(registry_.count(), 1u);
}

TEST_F(AgainstTheJvmDaemon, EightClientsAtOnceShareOneDaemon) {
  constexpr int kClients = 8;
  // Sized beforehand, so each thread writes its own element and the vector doesn't move while they
  // run.
  std::vector<RunOutcome> outcomes(kClients);
  std::vector<std::thread> clients;
  for (int i = 0; i < kClients; ++i) {
    // i is captured by value because the loop changes it while the threads run. The fixture's
    // properties and JVM home are only read in run, so they need no lock.
    clients.emplace_back([&, i] {
      outcomes[i] =
          run({"sleep=100", "out=client-" + std::to_string(i), "big=20000", "exit=" + std::to_string(10 + i)});
    });
  }
  // The outcomes may be read only after the threads have ended.
  for (auto& client : clients) client.join();
  for (int i = 0; i < kClients; ++i) {
    EXPECT_EQ(outcomes[i].code, 10 + i) << outcomes[i].failure;
    // Number, code and text differ per client, 10 to 17 for the codes, so a reply sent to the
    // wrong client would be noticed.
    EXPECT_TRUE(outcomes[i].out == "client-" + std::to_string(i) + "\n" + testing_support::patternBytes(20000, 1)) << i;
    EXPECT_TRUE(outcomes[i].err == testing_support::patternBytes(20000, 2)) << i;
  }
  // The clients start together with no daemon running, and yet only one of them may start it.
  EXPECT_EQ(registry_.count(), 1u);
}

TEST_F(AgainstTheJvmDaemon, ADeadDaemonsStaleFilesLeadToANewDaemon) {
  ASSERT_EQ(run({"exit=0"}).code, 0);
  auto first = registry_.last();
  // A forced kill gives the daemon no chance to tidy up, so its processId and socketPort files
  // stay behind.
  first->destroyForcibly();
  first->waitFor();
  std::string stalePid = dir_.read("out/brod-daemon/processId");
  std::string stalePort = dir_.read("out/brod-daemon/socketPort");
  // Makes sure that the file left behind really names the dead process, or the rest would prove
  // nothing.
  ASSERT_EQ(stalePid, std::to_string(first->pid()));

  RunOutcome again = run({"out=new daemon"});
  EXPECT_EQ(again.code, 0) << again.failure;
  EXPECT_EQ(again.out, "new daemon\n");
  // An ASSERT, because the files compared next are new only if a second daemon was started.
  ASSERT_EQ(registry_.count(), 2u);
  EXPECT_NE(dir_.read("out/brod-daemon/processId"), stalePid);
  EXPECT_NE(dir_.read("out/brod-daemon/socketPort"), stalePort);
}

TEST_F(AgainstTheJvmDaemon, ADaemonThatDiesDuringStartupIsShownWithItsOutput) {
  daemonProperties_ = {{"brod.test.daemon.startup", "die:boom"}};
  RunOutcome outcome = run({"exit=0"});
  EXPECT_EQ(outcome.exitRequested, 1);
  // Must hold before the text is compared, since last() needs a registered daemon.
  ASSERT_EQ(registry_.count(), 1u);
  // The whole report is compared: the empty stdout is stated in words, and stderr is quoted under
  // its heading.
  EXPECT_EQ(outcome.err, "Server died during startup:\nProcessDied{server=LaunchedServer.OsProcess{process=" +
                             std::to_string(registry_.last()->pid()) +
                             "}, outputs=ServerLaunchOutputs{No daemon stdout\n\nDaemon stderr:\n\nboom\n\n}}\n");
}

TEST_F(AgainstTheJvmDaemon, ADaemonThatDiesPrintingBadUtf8IsReportedNotRestarted) {
  daemonProperties_ = {{"brod.test.daemon.startup", "badutf8"}};
  RunOutcome outcome = run({"exit=0"});
  EXPECT_EQ(outcome.exitRequested, 1);
  // A count of one shows that the launcher did not try again after the death.
  EXPECT_EQ(registry_.count(), 1u);
  // EF BF BD is the UTF-8 form of U+FFFD. Two replacement characters stand for the bad bytes, and
  // the readable text on both sides is kept.
  EXPECT_THAT(outcome.err, HasSubstr("Daemon stdout:\n\nbad\xEF\xBF\xBD\xEF\xBF\xBD!\n\n"));
}

TEST_F(AgainstTheJvmDaemon, ADaemonThatNeverTakesTheLockIsGivenUpAfterTheLaunchTimeOut) {
  // The launch limit of 3000 ms has to run out while the daemon is still alive, so the daemon's
  // own 20000 is set well above it.
  daemonProperties_ = {{"brod.test.daemon.startup", "hang"}, {"brod.test.daemon.idleMillis", "20000"}};
  // client.run is bypassed in this test, so the daemon directory is created here before the locks
  // are made for it.
  platform::createPrivateDirectories(daemonDir());
  // Used only for its start hook, so empty options are enough.
  TestDaemonClient client({}, registry_, daemonProperties_);
  ServerLauncher::LaunchRequest request{
      lock::Locks::files(daemonDir()),
      daemonDir(),
      3000,
      [&](const std::string& dir, const lock::Locks& locks) { return client.initServer(dir, locks); },
      [](const ServerLaunchResult::ServerDied&) { FAIL() << "the daemon is alive"; },
      [](const std::string&) {},
      true};
  try {
    ServerLauncher::launchOrConnectToServer(request);
    // Reached only if the launch returns normally, which would mean that the time limit had no
    // effect.
    FAIL();
  } catch (const platform::Failure& failure) {
    // The report carries the limit and the daemon's output so far, which is how a hanging daemon
    // can be told from a slow one.
    EXPECT_THAT(failure.fullReport(), HasSubstr("did not take the daemon lock within 3000ms: Daemon stdout:\n\n"
                                                "hanging without the lock\n"));
  }
  EXPECT_EQ(registry_.count(), 1u);
}

}  // namespace
}  // namespace brod::client
