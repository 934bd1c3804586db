/*
 * Exercises directory creation in real temporary directories, and two decisions, on ANSI output
 * and on the native helper, against tables of inputs. The decision functions take their inputs as
 * arguments (a console flag with a lookup, or a JniSettings value), so those tests leave the
 * process environment alone. Only the useJni test goes through the real environment.
 */
#include "dirizada/paths/util.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "platform/properties.h"
#include "support/environment_variables.h"
#include "support/failure_text.h"
#include "support/native_path.h"
#include "support/temp_dir.h"

namespace dirizada::paths {
namespace {

using testing_support::failureText;

TEST(UtilTest, CreatesMissingParentsAndToleratesDirectories) {
  testing_support::TempDir dir;
  Util::createDirectories(dir / "a/b/c");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "a/b/c"));
  Util::createDirectories(dir / "a/b/c");
  dir.write("file", "x");
  EXPECT_EQ(failureText([&] { Util::createDirectories(dir / "file"); }),
            "java.nio.file.FileAlreadyExistsException: " + dir.file("file"));
  // A regular file in the place of a parent must fail as well; the text is not compared.
  EXPECT_NE(failureText([&] { Util::createDirectories(dir / "file/below"); }), "no failure");
}

TEST(UtilTest, FollowsALinkToADirectoryAndRefusesADanglingOne) {
  testing_support::TempDir dir;
  std::filesystem::create_directory(dir / "a");
  std::error_code error;
  // The error_code form reports a refusal instead of throwing, which lets a Windows run skip the
  // test; elsewhere the assertion further down turns the same error into a failure.
  std::filesystem::create_directory_symlink(dir / "a", dir / "link", error);
  if (error && testing_support::kWindowsPaths) {
    GTEST_SKIP() << "no symbolic link can be made here (the C++ library does not make them on Windows, where they also "
                    "need a privilege): "
                 << error.message();
  }
  ASSERT_FALSE(error) << error.message();
  std::filesystem::create_symlink(dir / "nowhere", dir / "dangling");
  Util::createDirectories(dir / "link");
  // The link itself exists although its target does not, so the call reports an existing file
  // instead of creating the target.
  EXPECT_EQ(failureText([&] { Util::createDirectories(dir / "dangling"); }),
            "java.nio.file.FileAlreadyExistsException: " + dir.file("dangling"));
}

TEST(UtilTest, ConcurrentCreatorsAllSucceed) {
  testing_support::TempDir dir;
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&] {
      // An exception leaving a thread's function would end the process through std::terminate, so
      // each thread catches its own and counts it in the shared atomic.
      try {
        Util::createDirectories(dir / "x/y/z/w");
      } catch (...) {
        ++failures;
      }
    });
  }
  // The threads hold dir and failures by reference, so they must finish before the count is read
  // and the directory is removed.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures, 0);
}

// Decided once per process (a test of its own in a Windows run).
TEST(UtilTest, TheNativeHelperIsUsedOnlyOnWindowsWhereItLoads) {
  if (testing_support::kWindowsPaths) {
    // The library is not installed here, so its trial call fails.
    EXPECT_FALSE(Util::useJni());
  } else {
    // The test process's "os.name" is the real one, and forcing does not
    // make this system Windows.
    testing_support::setVariable("DIRIZADA_JNI", "force");
    EXPECT_FALSE(Util::useJni());
    // Reached even when the expectation above fails, since EXPECT does not end the test; later
    // tests must not inherit the variable.
    testing_support::unsetVariable("DIRIZADA_JNI");
  }
}

}  // namespace
}  // namespace dirizada::paths

namespace dirizada::paths {
namespace {

TEST(UtilTest, DecidesAnsiOutputFromTheEnvironment) {
  using Env = std::map<std::string, std::string>;
  struct Case {
    bool console;
    Env env;
    bool expected;
  };
  // Without a console the answer is no. With one it is yes by default; 0 and Disable turn it off.
  // 1 wins over DIRIZADA_NO_TERM, whereas yes does not: alone it leaves the default, with
  // DIRIZADA_NO_TERM the answer is no. INSIDE_EMACS and CI win over true. DIRIZADA_NO_TERM and
  // INSIDE_EMACS count as set even when empty.
  const Case cases[] = {
      {false, {}, false},
      {false, {{"DIRIZADA_PROGRESS", "true"}}, false},
      {false, {{"DIRIZADA_PROGRESS", "enable"}}, false},
      {true, {}, true},
      {true, {{"DIRIZADA_PROGRESS", "ENABLE"}}, true},
      {true, {{"DIRIZADA_PROGRESS", "1"}, {"DIRIZADA_NO_TERM", ""}}, true},
      {true, {{"DIRIZADA_PROGRESS", "0"}}, false},
      {true, {{"DIRIZADA_PROGRESS", "Disable"}}, false},
      {true, {{"DIRIZADA_PROGRESS", "yes"}, {"DIRIZADA_NO_TERM", ""}}, false},
      {true, {{"DIRIZADA_PROGRESS", "yes"}}, true},
      {true, {{"INSIDE_EMACS", ""}, {"DIRIZADA_PROGRESS", "true"}}, false},
      {true, {{"CI", "1"}, {"DIRIZADA_PROGRESS", "true"}}, false},
  };
  for (const auto& c : cases) {
    const auto lookup = [&](const std::string& name) -> std::optional<std::string> {
      const auto found = c.env.find(name);
      return found == c.env.end() ? std::nullopt : std::optional(found->second);
    };
    EXPECT_EQ(Util::decideAnsiOutput(c.console, lookup), c.expected) << c.console << " " << c.env.size();
  }
}

}  // namespace
}  // namespace dirizada::paths

namespace dirizada::paths {
namespace {

TEST(UtilTest, DecidesTheNativeHelperOnWindowsOnly) {
  struct Case {
    std::string osName;
    std::optional<std::string> env, property, checkThrow;
    bool trialWorks;
    bool expected;
    int trials;
  };
  // The environment value goes before the property, and an empty one passes the decision on, so ""
  // with the property False gives no. force and false settle it without a trial, even where the
  // trial would say otherwise; unset or auto runs the trial once and follows its outcome. On Linux
  // even force gives no.
  const Case cases[] = {
      {"Linux", "force", std::nullopt, std::nullopt, true, false, 0},
      {"Windows 10", "FORCE", std::nullopt, std::nullopt, false, true, 0},
      {"Windows 10", "", "False", std::nullopt, true, false, 0},
      {"Windows 10", "false", "force", std::nullopt, true, false, 0},
      {"Windows 10", std::nullopt, std::nullopt, std::nullopt, true, true, 1},
      {"Windows 10", std::nullopt, "auto", std::nullopt, false, false, 1},
      {"Windows 10", std::nullopt, std::nullopt, "no", false, false, 1},
  };
  for (const auto& c : cases) {
    int trials = 0;
    const Util::JniSettings settings{c.osName, c.env, c.property, c.checkThrow, [&] {
                                       ++trials;
                                       if (!c.trialWorks) throw platform::ioFailure("no library");
                                     }};
    EXPECT_EQ(Util::decideUseJni(settings), c.expected) << c.osName << " " << c.env.value_or("-");
    EXPECT_EQ(trials, c.trials);
  }
}

TEST(UtilTest, RaisesAFailedTrialWhenAskedTo) {
  const Util::JniSettings settings{"Windows 11", std::nullopt, std::nullopt, "TRUE",
                                   [] { throw platform::ioFailure("no library"); }};
  try {
    Util::decideUseJni(settings);
    FAIL() << "no failure";
  } catch (const platform::Failure& failure) {
    // The trial's failure is wrapped, and its own text, type included, becomes the message of the
    // outer one.
    EXPECT_EQ(failure.toString(), "java.lang.RuntimeException: java.io.IOException: no library");
    EXPECT_TRUE(failure.cause());
  }
}

}  // namespace
}  // namespace dirizada::paths
