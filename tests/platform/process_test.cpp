#include "platform/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <sstream>

#include "platform/failure.h"
#include "platform/fs.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace platform {
namespace {

using testing_support::TempDir;
using testing_support::waitUntil;

int runShell(const std::string& script, const TempDir& dir, ProcessSpec spec = {}) {
  spec.command = {"sh", "-c", script};
  spec.stdOut = Redirect::file(dir.file("out"));
  return Process::start(spec)->waitFor();
}

TEST(Process, PassesArgumentsEnvironmentWorkingDirectoryAndExitStatus) {
  TempDir dir;
  ProcessSpec spec;
  spec.environment = std::map<std::string, std::string>{{"ONLY", "one value"}};
  spec.workingDirectory = dir.path();
  spec.command = {"/bin/sh", "-c", "printf '%s|%s|%s|%s' \"$0\" \"$ONLY\" \"$(pwd)\" \"${HOME-unset}\"; exit 7", "a b"};
  spec.stdOut = Redirect::file(dir.file("out"));
  EXPECT_EQ(Process::start(spec)->waitFor(), 7);
  EXPECT_EQ(dir.read("out"), "a b|one value|" + canonicalPath(dir.path()) + "|unset");
}

TEST(Process, OutputFileIsEmptiedAndStandardInputCanBeAPipe) {
  TempDir dir;
  dir.write("out", "old content that is longer");
  ProcessSpec spec;
  spec.stdIn = Redirect::pipe();
  EXPECT_EQ(runShell("echo new", dir, spec), 0);
  EXPECT_EQ(dir.read("out"), "new\n");
}

TEST(Process, OnlyTheStandardDescriptorsReachTheChild) {
  TempDir dir;
  int leaked = ::open("/dev/null", O_RDONLY);  // not close-on-exec
  ASSERT_GE(leaked, 3);
  EXPECT_EQ(runShell("ls /proc/self/fd", dir), 0);
  ::close(leaked);
  // ls itself holds one descriptor for the directory it lists.
  EXPECT_EQ(dir.read("out"), "0\n1\n2\n3\n");
}

TEST(Process, SigpipeIsBackAtItsDefaultInTheChild) {
  TempDir dir;
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &previous);
  EXPECT_EQ(runShell("grep SigIgn /proc/self/status", dir), 0);
  ::sigaction(SIGPIPE, &previous, nullptr);
  std::string mask = dir.read("out");
  unsigned long long ignored = std::stoull(mask.substr(mask.find(':') + 1), nullptr, 16);
  EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u) << mask;
}

// A child in a session of its own leads it and its process group, and has no
// controlling terminal; otherwise it shares ours.
TEST(Process, ANewSessionDetachesTheChildFromOurs) {
  for (bool newSession : {false, true}) {
    TempDir dir;
    ProcessSpec spec;
    spec.newSession = newSession;
    spec.command = {"cat", "/proc/self/stat"};
    spec.stdOut = Redirect::file(dir.file("out"));
    auto child = Process::start(spec);
    ASSERT_EQ(child->waitFor(), 0);
    // "pid (name) state ppid pgrp session tty ..."
    std::string stat = dir.read("out");
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string state;
    long parent = 0, group = 0, session = 0, terminal = 0;
    fields >> state >> parent >> group >> session >> terminal;
    if (newSession) {
      EXPECT_EQ(session, child->pid()) << stat;
      EXPECT_EQ(group, child->pid()) << stat;
      EXPECT_EQ(terminal, 0) << stat;
    } else {
      EXPECT_EQ(session, ::getsid(0)) << stat;
      EXPECT_EQ(group, ::getpgrp()) << stat;
    }
  }
}

TEST(Process, AFailedStartNamesTheProgramAndTheReason) {
  ProcessSpec spec;
  spec.command = {"/no/such/program"};
  try {
    Process::start(spec);
    FAIL();
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.toString(),
              "java.io.IOException: Cannot run program \"/no/such/program\": No such file or directory");
  }
}

TEST(Process, LivenessOfChildrenFoundProcessesAndZombies) {
  ProcessSpec spec;
  spec.command = {"sleep", "30"};
  auto child = Process::start(spec);
  EXPECT_TRUE(child->isAlive());
  EXPECT_TRUE(isProcessAlive(child->pid()));
  ASSERT_NE(Process::find(child->pid()), nullptr);
  child->destroyForcibly();
  // Not reaped yet: a zombie counts as ended.
  EXPECT_TRUE(waitUntil([&] { return !isProcessAlive(child->pid()); }));
  EXPECT_EQ(Process::find(child->pid()), nullptr);
  EXPECT_FALSE(child->isAlive());
  EXPECT_EQ(child->waitFor(), 128 + SIGKILL);

  EXPECT_NE(Process::find(::getpid()), nullptr);
  EXPECT_EQ(Process::find(-1), nullptr);
}

// Telling another parent's zombie apart costs reading its /proc status, and
// it holds no lock any more, so it is taken for running.
TEST(Process, AnotherParentsZombieCountsAsRunning) {
  TempDir dir;
  ProcessSpec spec;
  // sh becomes a sleep, which never reaps the background child it started.
  spec.command = {"sh", "-c", "sleep 30 & echo $! > \"$0\"; exec sleep 30", dir.file("pid")};
  auto parent = Process::start(spec);
  const std::string parentStat = "/proc/" + std::to_string(parent->pid()) + "/stat";
  const auto statOf = [](const std::string& path) { return readFileIfExists(path).value_or(""); };
  std::int64_t child = 0;
  // Once sh has become the sleep and written the pid, the child is ended, and
  // a zombie of another parent it stays.
  ASSERT_TRUE(waitUntil([&] {
    std::optional<std::string> pid = readFileIfExists(dir.file("pid"));
    if (!pid || pid->empty() || pid->back() != '\n' || statOf(parentStat).find("(sleep)") == std::string::npos) {
      return false;
    }
    child = std::stoll(*pid);
    return true;
  })) << "sh did not start its child and become a sleep";
  ASSERT_EQ(::kill(static_cast<pid_t>(child), SIGKILL), 0);
  const std::string childStat = "/proc/" + std::to_string(child) + "/stat";
  ASSERT_TRUE(waitUntil([&] { return statOf(childStat).find(") Z ") != std::string::npos; }))
      << "no zombie of another parent appeared";
  EXPECT_TRUE(isProcessAlive(child));
  parent->destroyForcibly();
  parent->waitFor();
}

TEST(Process, ExecutablePathIsThisTestProgram) {
  std::string path = executablePath();
  EXPECT_EQ(path.front(), '/');
  EXPECT_EQ(path.substr(path.rfind('/') + 1), "platform_test");
}

}  // namespace
}  // namespace platform
