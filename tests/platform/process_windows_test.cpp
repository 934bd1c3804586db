// Child processes on Windows, against a second program (test_child_windows):
// what it receives of the command line, the environment and the working
// directory, which handles reach it, and how it is found and ended.

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>

#include "platform/env.h"
#include "platform/failure.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace platform {
namespace {

using testing_support::TempDir;

// Also the source of a file copy below, so it has to be a path to the program file, not a bare
// name to be looked up.
const std::string kChild = BROD_TEST_CHILD;
// Starting a process under Wine can take seconds on a busy machine.
constexpr std::chrono::seconds kStartTime{60};

// The first word picks what the child does, such as args, exit or hold; the words after it are
// that mode's operands.
ProcessSpec child(std::vector<std::string> words) {
  ProcessSpec spec;
  spec.command = {kChild};
  spec.command.insert(spec.command.end(), words.begin(), words.end());
  return spec;
}

// Splits at newlines and drops a last piece that has none. Empty lines stay: "a\n\nb\n" gives "a",
// "" and "b", which is how the empty word can be checked.
std::vector<std::string> lines(const std::string& output) {
  std::vector<std::string> result;
  std::size_t start = 0;
  for (std::size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
    result.push_back(output.substr(start, end - start));
  }
  return result;
}

TEST(WindowsProcess, EveryWordReachesTheChildUnchanged) {
  // The quoting rules' corners: blanks, quotes, backslashes before a quote or
  // at the end, the empty word, and text beyond the ANSI code page.
  const std::vector<std::string> words = {
      "plain",
      "two words",
      "",
      "say \"hi\"",
      "C:\\dir\\",
      "back\\\\\"slash",
      "tab\there",
      "a\\b c\\\\",
      "\"",
      "\\",
      "Gr\xc3\xbc\xc3\x9f \xe2\x88\x91 \xf0\x9f\x98\x80",
  };
  // In this mode the child prints the words after "args" one to a line, so none of the test words
  // may contain a newline.
  std::vector<std::string> command = {"args"};
  command.insert(command.end(), words.begin(), words.end());
  const CapturedRun run = runAndCapture(child(command));
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(lines(run.output), words);
}

TEST(WindowsProcess, ExitStatusEnvironmentAndWorkingDirectory) {
  EXPECT_EQ(Process::start(child({"exit", "7"}))->waitFor(), 7);
  EXPECT_EQ(Process::start(child({"exit", "0"}))->waitFor(), 0);

  ProcessSpec spec = child({"env", "BROD_CHILD_VALUE"});
  spec.environment = std::map<std::string, std::string>{{"BROD_CHILD_VALUE", "\xc3\xa9t\xc3\xa9 = 1"}};
  EXPECT_EQ(runAndCapture(spec).output, "\xc3\xa9t\xc3\xa9 = 1\n");
  // With an empty map the child must still start, and it finds no value to print.
  spec.environment = std::map<std::string, std::string>{};
  EXPECT_EQ(runAndCapture(spec).output, "unset\n");

  TempDir dir;
  ProcessSpec inDir = child({"cwd"});
  inDir.workingDirectory = dir.path().string();
  // The temporary directory is resolved first, because its path may be spelled differently from
  // the one the child reports.
  EXPECT_EQ(runAndCapture(inDir).output, canonicalPath(dir.path().string()) + "\n");
}

TEST(WindowsProcess, OnlyTheStandardHandlesAreInherited) {
  TempDir dir;
  const std::filesystem::path file = dir.write("inheritable", "x");
  // TRUE marks the handle as inheritable. Without it the child would not get the handle however it
  // was started, and the test would prove nothing.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, &inherit, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  // Handle numbers are per process, so in the child the same number may stand for something
  // unrelated; the file name goes along to tell them apart.
  const std::string value = std::to_string(reinterpret_cast<std::intptr_t>(handle));
  EXPECT_EQ(runAndCapture(child({"handle", value, "inheritable"})).output, "not inherited\n");
  CloseHandle(handle);
}

TEST(WindowsProcess, ABareNameIsFoundInThePathWithItsExeSuffix) {
  TempDir dir;
  std::filesystem::copy_file(kChild, dir / "brod-child.exe");
  const std::optional<std::string> saved = getEnv("PATH");
  // Changes PATH for this whole test process, so it is put back right after the run, before any
  // check. The copy is named brod-child.exe while the command says brod-child: the suffix has to
  // be added by the search.
  SetEnvironmentVariableW(L"PATH", dir.path().c_str());
  ProcessSpec spec;
  spec.command = {"brod-child", "args", "found"};
  const CapturedRun run = runAndCapture(spec);
  SetEnvironmentVariableW(L"PATH", std::filesystem::path(saved.value_or("")).c_str());
  EXPECT_EQ(run.output, "found\n");

  spec.command = {"no-such-program-anywhere"};
  // The lookup fails before any child exists, and the message must still quote the name as it was
  // given.
  try {
    Process::start(spec);
    ADD_FAILURE() << "started a missing program";
  } catch (const IoFailure& failure) {
    EXPECT_NE(failure.message().value_or("").find("Cannot run program \"no-such-program-anywhere\""),
              std::string::npos);
  }
}

TEST(WindowsProcess, APipedStandardInputEndsWhenTheProcessObjectGoes) {
  TempDir dir;
  ProcessSpec spec = child({"hold", dir.file("lock")});
  spec.stdIn = Redirect::pipe();
  spec.stdOut = Redirect::file(dir.file("out"));
  std::shared_ptr<Process> started = Process::start(spec);
  // The child reports "held" once it is up; looking for it earlier would race with its start.
  ASSERT_TRUE(testing_support::waitUntil([&] { return dir.read("out") == "held\n"; }, kStartTime));
  // A second object for the same process, found by pid. It can still watch the child after
  // started, which owns the pipe, is gone.
  std::shared_ptr<Process> found = Process::find(started->pid());
  ASSERT_TRUE(found);
  EXPECT_TRUE(found->isAlive());
  EXPECT_TRUE(isProcessAlive(started->pid()));
  started.reset();  // closes our end of its standard input
  // The child sees the end of its input and exits by itself; nothing here kills it.
  EXPECT_TRUE(testing_support::waitUntil([&] { return !found->isAlive(); }, kStartTime));
  EXPECT_FALSE(isProcessAlive(found->pid()));
}

TEST(WindowsProcess, DestroyForciblyEndsTheChild) {
  TempDir dir;
  ProcessSpec spec = child({"hold", dir.file("lock")});
  spec.stdIn = Redirect::pipe();
  spec.stdOut = Redirect::null();
  spec.newSession = true;
  std::shared_ptr<Process> started = Process::start(spec);
  EXPECT_TRUE(started->isAlive());
  started->destroyForcibly();
  // A child ended by force reports status 1 here, not 128 plus a signal number as on POSIX.
  EXPECT_EQ(started->waitFor(), 1);
  EXPECT_FALSE(started->isAlive());
  // The pid of an ended child must not be found, even while started still refers to it.
  EXPECT_FALSE(Process::find(started->pid()));
}

TEST(WindowsProcess, ACaptureEndsTheChildOnceItsOutputIsEnough) {
  TempDir dir;
  ProcessSpec spec = child({"hold", dir.file("lock")});
  spec.stdIn = Redirect::pipe();  // it would wait for its end for ever
  const auto held = [](std::string_view output) { return output == "held\n"; };
  // The predicate looks at the output so far and ends the run at "held\n". The hour is far longer
  // than the test should take, so a prompt end rests on the predicate.
  const CapturedRun run = runAndCaptureUntil(spec, held, std::chrono::hours(1));
  EXPECT_EQ(run.output, "held\n");
  // Marks a child that was cut short and so has no exit status of its own.
  EXPECT_EQ(run.exitStatus, -1);
  // Here the predicate never holds: the child ends by itself and its full output comes back.
  EXPECT_EQ(runAndCaptureUntil(child({"args", "x"}), held, std::chrono::hours(1)).output, "x\n");
}

TEST(WindowsProcess, TheExecutableIsAnExeAndTheUserASecurityIdentifier) {
  EXPECT_TRUE(executablePath().ends_with("platform_test.exe")) << executablePath();
  EXPECT_TRUE(std::filesystem::path(executablePath()).is_absolute());
  // The text form of a Windows security identifier starts with S-1-, where 1 is the revision.
  EXPECT_TRUE(currentUserId().starts_with("S-1-")) << currentUserId();
}

}  // namespace
}  // namespace platform
