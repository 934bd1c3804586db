/*
 * Checks how the JVM already installed on a machine is found: JAVA_HOME first, then the java on
 * PATH, or a system command on macOS. The fixture puts a directory for stub programs in front of
 * PATH, and the tests write a shell script there that plays the part of java. The last tests
 * exercise the parsing of the printed properties and the command runner on their own.
 */
#include "dirizada/jvm/system_jvm.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "support/failure_text.h"
#include "support/temp_dir.h"

namespace dirizada::jvm {
namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

/// Puts a directory of stub programs first on PATH for the test's duration.
class SystemJvmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    originalPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The original PATH stays behind the stub directory, so the stub java wins while other
    // programs are still found.
    setenv("PATH", (stubs_.path().string() + ":" + originalPath_).c_str(), 1);
  }
  // The environment belongs to the whole process, so without this a later test would search a stub
  // directory that is gone.
  void TearDown() override { setenv("PATH", originalPath_.c_str(), 1); }

  void stubJava(const std::string& body) {
    fs::path java = stubs_.write("java", "#!/bin/sh\n" + body);
    fs::permissions(java, fs::perms(0755));
  }
  std::optional<fs::path> find(std::optional<std::string> javaHome, const std::string& os = "linux") {
    // The lookup answers only for JAVA_HOME, which keeps a variable set on the machine from
    // deciding the result.
    SystemJvmProbe probe{
        [javaHome](const std::string& name) { return name == "JAVA_HOME" ? javaHome : std::optional<std::string>(); },
        os, std::make_shared<DefaultCommandOutput>()};
    return probe.find();
  }

  TempDir stubs_;
  std::string originalPath_;
};

// The properties go to standard error, as a real JVM prints them.
constexpr const char* kProbeAnswer = R"([ "$__DIRIZADA_JAVA_FAIL" = true ] || exit 7
[ "$1 $2" = "-XshowSettings:properties -version" ] || exit 8
echo 'Property settings:' >&2
echo '    java.class.path = ' >&2
echo '    java.home=/no/spaces' >&2
echo '    java.home = /opt/stub-jdk' >&2
echo '    java.home = /opt/second' >&2
)";

TEST_F(SystemJvmTest, JavaHomeWinsAsGivenUnlessEmptyOrRelative) {
  stubJava(kProbeAnswer);
  // An absolute JAVA_HOME is returned without checking that it exists.
  EXPECT_EQ(find("/does/not/exist"), fs::path("/does/not/exist"));
  EXPECT_EQ(find(""), fs::path("/opt/stub-jdk")) << "an empty JAVA_HOME is unset";
  EXPECT_EQ(testing_support::failureText([&] { find("relative/jdk"); }),
            "java.lang.Exception: JAVA_HOME is not an absolute path: relative/jdk");
  // Without a lookup function the real environment is not consulted, so the probe goes on to the
  // stub although JAVA_HOME is set.
  SystemJvmProbe withoutEnvironment{std::nullopt, "linux", std::make_shared<DefaultCommandOutput>()};
  setenv("JAVA_HOME", "/from/the/real/environment", 1);
  EXPECT_EQ(withoutEnvironment.find(), fs::path("/opt/stub-jdk"));
  unsetenv("JAVA_HOME");
}

TEST_F(SystemJvmTest, TheJavaOnPathIsAskedForItsHome) {
  stubJava(kProbeAnswer);
  EXPECT_EQ(find(std::nullopt), fs::path("/opt/stub-jdk"));
  // The stub prints a usable home before it exits with 1, so the status alone discards the answer.
  stubJava(std::string(kProbeAnswer) + "exit 1\n");
  EXPECT_EQ(find(std::nullopt), std::nullopt) << "a failing java names no home";
  stubJava("echo 'nothing useful'\n");
  EXPECT_EQ(find(std::nullopt), std::nullopt);
}

TEST_F(SystemJvmTest, NoJavaAnywhereIsNoHome) {
  // The stub directory is empty in this test, so no java can be found.
  setenv("PATH", stubs_.path().c_str(), 1);
  EXPECT_EQ(find(std::nullopt), std::nullopt);
}

TEST_F(SystemJvmTest, TheRealJavaOfThisMachine) {
  setenv("PATH", originalPath_.c_str(), 1);
  std::optional<fs::path> home = find(std::nullopt);
  ASSERT_TRUE(home);
  EXPECT_TRUE(fs::exists(*home / "bin" / "java")) << *home;
}

TEST_F(SystemJvmTest, MacOsAsksOnlyJavaHomeTheCommand) {
  stubJava(kProbeAnswer);
  // This machine has no /usr/libexec/java_home: the command cannot start, which fails the probe.
  EXPECT_THAT(testing_support::failureText([&] { find(std::nullopt, "darwin"); }),
              ::testing::HasSubstr("/usr/libexec/java_home"));
}

TEST(JavaHomePropertyTest, FirstTrimmedMatchingLine) {
  // The spacing around the equals sign must match exactly, and the first matching line wins.
  EXPECT_EQ(javaHomeProperty("a\r\n    java.home = /x y\r\njava.home = /z"), "/x y");
  EXPECT_EQ(javaHomeProperty("java.home=/x\njava.home  = /y"), std::nullopt);
  EXPECT_EQ(javaHomeProperty("\rjava.home = /cr\r"), "/cr");
}

TEST(DefaultCommandOutputTest, MergesErrorsAndReportsFailingStatus) {
  DefaultCommandOutput commands;
  EXPECT_EQ(commands.run({"sh", "-c", "echo out; echo err >&2"}, false, {}).right(), "out\nerr\n");
  // When a variable is given twice, the later value wins.
  EXPECT_EQ(commands.run({"sh", "-c", "echo $EXTRA; exit 0"}, true, {{"EXTRA", "one"}, {"EXTRA", "two"}}).right(),
            "two\n");
  EXPECT_EQ(commands.run({"sh", "-c", "echo out; exit 4"}, true, {}).left(), 4);
  // The byte 0xFF is not valid UTF-8 and decodes to the replacement character, three bytes in the
  // result.
  EXPECT_EQ(commands.run({"printf", "\\377ok"}, true, {}).right(), "\xef\xbf\xbdok");
  EXPECT_THROW(commands.run({"no-such-program-anywhere"}, true, {}), platform::IoFailure);
}

}  // namespace
}  // namespace dirizada::jvm
