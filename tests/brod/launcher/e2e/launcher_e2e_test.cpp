// The real `brod` binary in temporary projects against the JVM test daemon.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <set>
#include <thread>

#include "launcher_project.h"

namespace brod::e2e {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Googletest builds a new fixture for each test, so every test gets its own project directory,
// environment and daemon; nothing carries over between tests.
class LauncherEndToEnd : public ::testing::Test {
 protected:
  // Fills only the default "out" directory. A test that needs another output directory or other
  // cache contents has to write them itself afterwards.
  void SetUp() override { project_.seedCaches(); }
  LauncherProject project_;
};

TEST_F(LauncherEndToEnd, AFirstRunStartsTheDaemonAndASecondReusesIt) {
  // The echo report comes before the requested text, so the match below asks for a newline in
  // front of "hello" as well as after it.
  RunResult first = project_.run({"echo", "out=hello"});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_THAT(linesWith(first.out, "out="), IsEmpty());
  EXPECT_THAT(first.out, HasSubstr("\nhello\n"));
  // The process id is the proof of reuse: a daemon started anew by the second run would leave a
  // different number in this file.
  std::string pid = readWhole(project_.path() / "out/brod-daemon/processId");

  RunResult second = project_.run({"echo"});
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(readWhole(project_.path() / "out/brod-daemon/processId"), pid);

  // The daemon's arguments and working directory are compared in canonical form, whereas the
  // workspace root must equal the project path exactly as the fixture gives it.
  std::string daemonDir = std::filesystem::canonical(project_.path() / "out/brod-daemon").string();
  EXPECT_THAT(linesWith(second.out, "daemon.args="), ElementsAre(daemonDir + " regular"));
  EXPECT_THAT(linesWith(second.out, "daemon.cwd="), ElementsAre(daemonDir + "/sandbox"));
  EXPECT_THAT(linesWith(second.out, "daemon.env:BROD_WORKSPACE_ROOT="), ElementsAre(project_.path().string()));
  EXPECT_THAT(linesWith(second.out, "daemon.env:BROD_ENABLE_STATIC_CHECKS="), ElementsAre("true"));
  EXPECT_THAT(linesWith(second.out, "daemon.env:BROD_EXECUTABLE_PATH="),
              ElementsAre(std::filesystem::canonical(LauncherProject::brodExecutable()).string()));
  EXPECT_THAT(linesWith(second.out, "clientJavaVersion="), ElementsAre(LauncherProject::javaHome()));
  // The harness connects the standard streams to files, so the launcher has no terminal to report.
  EXPECT_THAT(linesWith(second.out, "interactive="), ElementsAre("false"));
  EXPECT_EQ(readWhole(project_.path() / "out/brod-daemon/terminfo"), "0 0");
}

TEST_F(LauncherEndToEnd, RelaysOutputErrorStdinAndTheExitCode) {
  // An argument from the build header is placed before those of the command line, which is why
  // "from-header" is printed ahead of the copied input. "cat=5" matches the five bytes of "hello",
  // which carry no newline.
  project_.write("build.brod", "//| brod-opts: [out=from-header]\n");
  RunResult result = project_.run({"-Dtest.x=1", "cat=5", "err=to-stderr", "exit=7"}, "hello");
  EXPECT_EQ(result.status, 7);
  EXPECT_EQ(result.out, "from-header\nhello");
  EXPECT_EQ(result.err, "to-stderr\n");
}

TEST_F(LauncherEndToEnd, SendsSettingsAndPropertiesInTheInitData) {
  // One variable serves two checks: it is interpolated into the settings file, giving "out=mild",
  // and it also reaches the daemon as part of the client's environment.
  project_.env()["FLAVOUR"] = "mild";
  project_.write(".brod-opts", "# the daemon's arguments\nout=$FLAVOUR\n");
  RunResult result = project_.run({"-Dtest.prop=1", "-Djava.hidden=2", "echo"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_THAT(linesWith(result.out, "arg="), ElementsAre("out=mild", "echo"));
  // linesWith removes the prefix, so the line "prop:test.prop=1" is left as "prop=1". The "java."
  // property given beside it must not be sent at all.
  EXPECT_THAT(linesWith(result.out, "prop:test."), ElementsAre("prop=1"));
  EXPECT_THAT(linesWith(result.out, "prop:java."), IsEmpty());
  EXPECT_THAT(linesWith(result.out, "env:FLAVOUR="), ElementsAre("mild"));
}

TEST_F(LauncherEndToEnd, RestartsWhileTheDaemonAnswers101) {
  // The first run and ten repeats make 11 "run=" lines. Ten is the highest count that still ends
  // with status 0 and a silent standard error.
  RunResult result = project_.run({"restart=10"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(linesWith(result.out, "run=").size(), 11u);
  EXPECT_EQ(result.err, "");
}

TEST_F(LauncherEndToEnd, GivesUpAfterTenRepeats) {
  // One restart more than allowed: the launcher again stops after 1 + 10 = 11 runs, but now the
  // last answer is still 101, which becomes its exit status.
  RunResult result = project_.run({"restart=11"});
  EXPECT_EQ(result.status, 101);
  EXPECT_EQ(linesWith(result.out, "run=").size(), 11u);
  EXPECT_EQ(result.err, "Max launcher retries exceeded (10), exiting\n");
}

// Standard error that cannot be written (a full device, a reader that went
// away) loses the message but never the exit status.
TEST_F(LauncherEndToEnd, AFailingStderrKeepsTheExitStatus) {
  // Every write to /dev/full fails for lack of space. The status is still seen because the shell
  // writes it to a file of its own.
  EXPECT_EQ(project_.runRedirected({"restart=11"}, "2>/dev/full").status, 101);
}

TEST_F(LauncherEndToEnd, AClosedStderrPipeKeepsTheExitStatus) {
  // The order of the redirections matters: standard error is first pointed at the pipe, then
  // standard output alone is sent to /dev/null. Reversed, both would go to /dev/null. `true` exits
  // without reading, so the pipe loses its reader.
  RunResult result = project_.runRedirected({"restart=11"}, "2>&1 >/dev/null", "true");
  EXPECT_EQ(result.status, 101);
}

TEST_F(LauncherEndToEnd, NoDaemonRunsAChildJvmAndDeletesItsRunFolder) {
  project_.write(".brod-opts", "from-settings\n");
  // The child receives this value as JDK_JAVA_OPTIONS. The JVM announces that variable on standard
  // error by itself, which accounts for the single line expected there.
  project_.env()["JAVA_OPTS"] = "-Dtest.fromJavaOpts=1";
  RunResult result = project_.run({"--no-daemon", "-Dtest.plain=p", "-Dtest.api.token=hidden-t0k3n", "exit=3"});
  EXPECT_EQ(result.status, 3) << result.err;
  EXPECT_THAT(linesWith(result.out, "main="), ElementsAre("BrodNoDaemonMain"));
  EXPECT_THAT(linesWith(result.out, "mode="), ElementsAre("regular"));
  // Arguments from the settings file come first and "--no-daemon" itself is passed on, while the
  // -D options turn up as properties and not as arguments.
  EXPECT_THAT(linesWith(result.out, "arg="), ElementsAre("from-settings", "--no-daemon", "exit=3"));
  EXPECT_THAT(linesWith(result.out, "terminfo="), ElementsAre("0 0"));
  EXPECT_THAT(linesWith(result.out, "prop:"),
              ElementsAre("test.api.token=hidden-t0k3n", "test.fromJavaOpts=1", "test.plain=p"));
  EXPECT_THAT(linesWith(result.out, "cmdlineHidden="), ElementsAre("false"));
  EXPECT_THAT(linesWith(result.out, "env:JDK_JAVA_OPTIONS="), ElementsAre("-Dtest.fromJavaOpts=1"));
  std::vector<std::string> runFolder = linesWith(result.out, "runFolder=");
  // Stops the test here if the report is missing, since the checks below index the first element.
  ASSERT_EQ(runFolder.size(), 1u);
  // regex_match has to cover the whole string, hence the leading ".*". The folder's name must be
  // exactly eight lowercase hexadecimal digits.
  EXPECT_TRUE(std::regex_match(runFolder[0], std::regex(".*/out/brod-no-daemon/[0-9a-f]{8}"))) << runFolder[0];
  // The child printed this path while it was running in the folder, so its absence now means the
  // launcher removed it after the child ended.
  EXPECT_FALSE(std::filesystem::exists(runFolder[0]));
  EXPECT_THAT(linesWith(result.out, "cwd="), ElementsAre(runFolder[0] + "/sandbox"));
  EXPECT_EQ(result.err, "NOTE: Picked up JDK_JAVA_OPTIONS: -Dtest.fromJavaOpts=1\n") << "the JVM's note only";
  EXPECT_FALSE(std::filesystem::exists(project_.path() / "out/brod-daemon")) << "no daemon in one-shot mode";
}

TEST_F(LauncherEndToEnd, AOneShotChildThatCannotStartLeavesNoRunFolder) {
  // Replaces the seeded file with the same key line but a home that has no bin/java, so the
  // failure comes at the moment the child process is started.
  project_.write("out/brod-launcher/java-home", "\"zulu:21\"\n\"" + project_.path().string() + "\"");
  RunResult result = project_.run({"--no-daemon"});
  EXPECT_EQ(result.status, 1);
  // rfind with position 0 can match only at the start, so comparing its result with 0 tests for a
  // prefix without searching the rest of the text.
  EXPECT_EQ(result.err.rfind("Exception in thread \"main\" java.io.IOException: Cannot run program \"" +
                                 project_.path().string() + "/bin/java\"",
                             0),
            0u)
      << result.err;
  // The parent folder must exist for the emptiness check to mean anything: it shows that the
  // launcher got as far as making run folders and then removed its own.
  ASSERT_TRUE(std::filesystem::is_directory(project_.path() / "out/brod-no-daemon"));
  EXPECT_TRUE(std::filesystem::is_empty(project_.path() / "out/brod-no-daemon"));
}

TEST_F(LauncherEndToEnd, BspRunsTheBspMainInItsOwnOutputDirectory) {
  // The BSP output directory has a launcher cache of its own, so the files seeded under "out" do
  // not serve this run.
  project_.seedCaches(".bsp/brod-bsp-out");
  RunResult result = project_.run({"--bsp"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_THAT(linesWith(result.out, "main="), ElementsAre("BrodBspMain"));
  EXPECT_THAT(linesWith(result.out, "mode="), ElementsAre("bsp"));
  EXPECT_EQ(result.err,
            "Brod is running in BSP mode, using a separate output directory '.bsp/brod-bsp-out'. If you would like "
            "to reuse the regular `out/` directory, set the 'BROD_NO_SEPARATE_BSP_OUTPUT_DIR' environment "
            "variable. This will reduce the CPU usage of the BSP server but make it less responsive.\n");
  std::vector<std::string> runFolder = linesWith(result.out, "runFolder=");
  ASSERT_EQ(runFolder.size(), 1u);
  EXPECT_THAT(runFolder[0], HasSubstr("/.bsp/brod-bsp-out/brod-no-daemon/"));
  EXPECT_FALSE(std::filesystem::exists(runFolder[0]));
}

TEST_F(LauncherEndToEnd, BspCanShareTheRegularOutputDirectory) {
  // With this set the run stays in "out", so the caches seeded by SetUp are enough and no second
  // seeding is needed.
  project_.env()["BROD_NO_SEPARATE_BSP_OUTPUT_DIR"] = "1";
  RunResult result = project_.run({"--bsp"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err,
            "Brod is running in BSP mode and 'BROD_NO_SEPARATE_BSP_OUTPUT_DIR' environment variable is set, Brod "
            "will use the regular 'out' as the output directory. Unset this environment variable if you want to use "
            "a separate output directory for BSP. This will increase the CPU usage of the BSP server but make it "
            "more responsive.\n");
  EXPECT_THAT(linesWith(result.out, "runFolder="), ElementsAre(HasSubstr("/out/brod-no-daemon/")));
}

TEST_F(LauncherEndToEnd, TheTestHookExitsBeforeAnythingElse) {
  // An empty value is enough, as the variable only has to be present.
  project_.env()["BROD_TEST_EXIT_AFTER_BSP_CHECK"] = "";
  // Without the seeded caches a run that went any further would have to resolve or create
  // something. Status 0 instead of 5 shows that the arguments were not acted on either.
  std::filesystem::remove_all(project_.path() / "out");
  RunResult result = project_.run({"--bsp", "exit=5"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out + result.err, "");
  EXPECT_FALSE(std::filesystem::exists(project_.path() / ".bsp"));
}

TEST_F(LauncherEndToEnd, AMalformedRuntimeOptionEndsTheRunAtOnce) {
  // Status 1, an empty standard output and no daemon folder together show that the run ended
  // before a daemon was prepared for "echo".
  RunResult result = project_.run({"-XX:NoSign", "echo"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err.rfind("error: ", 0), 0u) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_FALSE(std::filesystem::exists(project_.path() / "out/brod-daemon"));
}

TEST_F(LauncherEndToEnd, AMalformedBuildHeaderIsReportedWithItsLayout) {
  project_.write("build.brod", "//| brod-opts: [a]\n//|b\n");
  RunResult result = project_.run({"echo"});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.err, HasSubstr("Brod launcher failed with unknown exception.\n\nException:\n"
                                    "java.lang.RuntimeException: [error] build.brod:2:1\n//|b\n^\n"
                                    "YAML header comments must start with `//| ` with a newline separating the "
                                    "`|` and the data on the right\n\nLogs:\n"));
}

TEST_F(LauncherEndToEnd, AMissingVariableIsReported) {
  // Runs start from an emptied environment, so a variable of this name in the tester's own shell
  // cannot reach the launcher and hide the error.
  project_.write("build.brod", "//| brod-opts: [\"x=${NOT_SET_ANYWHERE}\"]\n");
  RunResult result = project_.run({"echo"});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.err, HasSubstr("Exception:\njava.lang.RuntimeException: Cannot interpolate missing env var "
                                    "'NOT_SET_ANYWHERE'\n"));
}

TEST_F(LauncherEndToEnd, AYamlGrammarErrorEndsWithItsOwnLine) {
  // The bracket is left open, which is an error of YAML itself and not of the "//| " layout. It
  // gets a plain message without the exception and log report.
  project_.write("build.brod", "//| brod-opts: [a\n");
  RunResult result = project_.run({"echo"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err.rfind("Failed de-serializing build header in build.brod: line ", 0), 0u) << result.err;
  EXPECT_THAT(result.err, Not(HasSubstr("Brod launcher failed")));
}

TEST_F(LauncherEndToEnd, AFailureInTheDaemonPathPrintsTheReportWithTheLog) {
  RunResult result = project_.run({"close"});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.err, HasSubstr("Brod launcher failed with unknown exception.\n\nException:\n"
                                    "java.lang.Exception: Exit code not set on server exit"));
  std::size_t logs = result.err.find("\n\nLogs:\n");
  ASSERT_NE(logs, std::string::npos) << result.err;
  // The marker "\n\nLogs:\n" is 8 characters long, so the text from logs + 8 begins with the first
  // log line. The empty prefix makes linesWith return every line.
  std::vector<std::string> lines = linesWith(result.err.substr(logs + 8), "");
  // Besides asking for a real log, this makes the later call of front() valid.
  ASSERT_GE(lines.size(), 3u);
  std::regex stamped("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ .+");
  for (const std::string& line : lines) EXPECT_TRUE(std::regex_match(line, stamped)) << line;
  EXPECT_THAT(lines.front(), HasSubstr(" launchOrConnectToServer: "));
}

TEST_F(LauncherEndToEnd, ADaemonThatDiesWhileStartingEndsTheRunWithItsOutput) {
  // The property makes the test daemon die during startup with "boom" on its standard error.
  // "out=never" must therefore leave no trace in the output.
  project_.write(".brod-jvm-opts", "-Dbrod.test.daemon.startup=die:boom\n");
  RunResult result = project_.run({"out=never"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err.rfind("Server died during startup:\nProcessDied{", 0), 0u) << result.err;
  EXPECT_THAT(result.err, HasSubstr("No daemon stdout\n\nDaemon stderr:\n\nboom\n"));
  EXPECT_THAT(result.err, Not(HasSubstr("Brod launcher failed")));
}

TEST_F(LauncherEndToEnd, AClosedPipeEndsTheRunCleanlyAndSparesTheDaemon) {
  // `head` takes one byte and leaves, while 200000 bytes are more than the usual 64 KiB pipe
  // buffer holds, so the launcher does meet the closed pipe. The status 4 is the launcher's own,
  // not that of `head`.
  RunResult piped = project_.run({"outn=200000", "exit=4"}, "", "head -c 1");
  EXPECT_EQ(piped.status, 4);
  EXPECT_EQ(piped.out.size(), 1u);
  EXPECT_EQ(piped.err, "");
  RunResult after = project_.run({"out=still-serving"});
  EXPECT_EQ(after.status, 0);
  EXPECT_EQ(after.out, "still-serving\n");
}

// Files opened with a standard stream closed must not take its number: the
// daemon's output would be written into them.
TEST_F(LauncherEndToEnd, ClosedStandardStreamsDoNotCaptureTheLockFiles) {
  // Opening a file yields the lowest free descriptor, so with 0 and 1 closed a lock file could
  // become standard input or output. Both lock files must still be empty after the daemon has
  // produced output.
  RunResult closed = project_.runRedirected({"out=to-nowhere", "err=to-stderr", "exit=6"}, "<&- >&-");
  EXPECT_EQ(closed.status, 6) << closed.err;
  EXPECT_EQ(closed.err, "to-stderr\n");
  EXPECT_EQ(readWhole(project_.path() / "out/brod-daemon/launcherLock"), "");
  EXPECT_EQ(readWhole(project_.path() / "out/brod-daemon/daemonLock"), "");
  std::string pid = readWhole(project_.path() / "out/brod-daemon/processId");

  RunResult after = project_.run({"out=still-serving"});
  EXPECT_EQ(after.status, 0) << after.err;
  EXPECT_EQ(after.out, "still-serving\n");
  EXPECT_EQ(readWhole(project_.path() / "out/brod-daemon/processId"), pid);
}

TEST_F(LauncherEndToEnd, EightLaunchersShareOneDaemon) {
  // Starts the daemon beforehand, so the eight launchers meet one that is already running instead
  // of racing to start it.
  ASSERT_EQ(project_.run({"out=warm"}).status, 0);
  // Sized in advance so that each thread writes to its own element and the vector never
  // reallocates; no lock is needed.
  std::vector<RunResult> results(8);
  std::vector<std::thread> launchers;
  for (int i = 0; i < 8; ++i) {
    // `i` is captured by value because the loop goes on changing it while the threads run. Each
    // launcher gets its own text and status, 10 to 17, so answers delivered to the wrong client
    // would show.
    launchers.emplace_back([&, i] {
      results[i] = project_.run({"out=launcher-" + std::to_string(i), "outn=5000", "exit=" + std::to_string(10 + i)});
    });
  }
  for (std::thread& launcher : launchers) launcher.join();
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(results[i].status, 10 + i) << results[i].err;
    EXPECT_EQ(results[i].out.rfind("launcher-" + std::to_string(i) + "\n", 0), 0u);
    // The index has one digit throughout, so each output is 11 + 5000 = 5011 bytes long.
    EXPECT_EQ(results[i].out.size(), std::string("launcher-0\n").size() + 5000);
  }
}

// The library's file name up to ".so", from one line of ldd's report.
std::string libraryName(const std::string& line) {
  // For "\tlibc.so.6 => /lib/libc.so.6 (0x7f00)" the first word is "libc.so.6" and the result
  // "libc". A loader line such as "/lib64/ld-linux-x86-64.so.2 (0x7f00)" loses its folders first
  // and gives "ld-linux-x86-64". A blank line gives an empty name.
  std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos) return "";
  const std::size_t end = line.find_first_of(" \t\n", start);
  std::string path = line.substr(start, end - start);
  if (const std::size_t slash = path.rfind('/'); slash != std::string::npos) path = path.substr(slash + 1);
  return path.substr(0, path.find(".so"));
}

// The resolver's libraries (curl, OpenSSL, zlib, ICU, ...) stay in the module
// a cold run loads; a sanitized build adds only its runtimes.
TEST_F(LauncherEndToEnd, TheLauncherLinksOnlyTheCLibrary) {
  const std::string command = "ldd '" + LauncherProject::brodExecutable().string() + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::set<std::string> libraries;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe) != nullptr) libraries.insert(libraryName(line));
  // A failed ldd must not pass for a launcher without libraries, so its exit status is checked
  // before the set is used.
  ASSERT_EQ(::pclose(pipe), 0);

  // This is an upper bound covering the loaders of two architectures; not every name has to
  // appear. Only libc is required, at the end, which also rejects an empty report.
  std::set<std::string> allowed = {"linux-vdso", "libc", "ld-linux-x86-64", "ld-linux-aarch64"};
  if (libraries.contains("libasan")) allowed.insert({"libasan", "libubsan", "libstdc++", "libm", "libgcc_s"});
  for (const std::string& library : libraries) EXPECT_TRUE(allowed.contains(library)) << library;
  EXPECT_TRUE(libraries.contains("libc"));
}

}  // namespace
}  // namespace brod::e2e
