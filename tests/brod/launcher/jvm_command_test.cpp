/*
 * Pins down the child JVM's command line and environment, along with the helpers behind them: the
 * java path, the cache key, the test for secret properties, the argument file text and the run id.
 * Plain values go in and the results are compared exactly, so order, separators and quoting all
 * count. Secret properties stay out of the command's arguments and are handed back apart from
 * them. The environment cases are rows of a table that one parameterized test runs through.
 */
#include "brod/launcher/jvm_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "brod/launcher/brod_process_launcher.h"
#include "support/case_name.h"
#include "support/native_path.h"

namespace brod::launcher {
namespace {

using ::testing::ElementsAre;

TEST(JavaExe, IsJavaWithoutHomeAndAbsoluteOtherwise) {
  EXPECT_EQ(javaExeFor(std::nullopt, false, "/w"), "java");
  EXPECT_EQ(javaExeFor(std::nullopt, true, "C:\\w"), "java");
  if (testing_support::kWindowsPaths) {
    // The home is made absolute against the given directory, then the rest is appended with
    // forward slashes even here; a ".." in the home is left unresolved.
    EXPECT_EQ(javaExeFor("C:\\jdk", true, "C:\\w"), "C:\\jdk/bin/java.exe");
    EXPECT_EQ(javaExeFor("jdk", true, "C:\\w"), "C:\\w\\jdk/bin/java.exe");
    EXPECT_EQ(javaExeFor("..\\jdk", true, "C:\\w"), "C:\\w\\..\\jdk/bin/java.exe");
    return;
  }
  EXPECT_EQ(javaExeFor("/opt/jdk", false, "/w"), "/opt/jdk/bin/java");
  EXPECT_EQ(javaExeFor("jdk", false, "/w"), "/w/jdk/bin/java");
  EXPECT_EQ(javaExeFor("../jdk", false, "/w"), "/w/../jdk/bin/java");
  // The suffix comes from the flag passed in, not from the running system.
  EXPECT_EQ(javaExeFor("/opt/jdk", true, "/w"), "/opt/jdk/bin/java.exe");
}

TEST(JavaExe, TheExeSuffixFollowsTheRunningSystem) {
  EXPECT_EQ(BrodProcessLauncher::isWin(), testing_support::kWindowsPaths);
}

TEST(JavaHomeCacheKey, AddsTheIndexVersionWhenGiven) {
  EXPECT_EQ(javaHomeCacheKey("zulu:21", std::nullopt), "zulu:21");
  EXPECT_EQ(javaHomeCacheKey("zulu:21", "1.2"), "zulu:21:1.2");
}

TEST(SecretProperty, MatchesTheThreeSuffixesInAnyCase) {
  for (const char* name : {"db.password", "GITHUB_TOKEN", "x.Secret", "PASSWORD"}) {
    EXPECT_TRUE(isSecretProperty(name)) << name;
  }
  for (const char* name : {"password.file", "tokens", "secretive", "user"}) {
    EXPECT_FALSE(isSecretProperty(name)) << name;
  }
}

TEST(BrodLaunchJvmCommand, PutsThePartsInTheirOrder) {
  JvmCommandInputs inputs;
  inputs.javaExe = "/jdk/bin/java";
  // Of these four, only BROD_X becomes a -D argument. brod.y and java.home appear nowhere in the
  // result, and BROD_API_TOKEN has a secret suffix, so it goes to secretProperties instead.
  inputs.properties = {{"BROD_X", "1"}, {"brod.y", "2"}, {"BROD_API_TOKEN", "t0p"}, {"java.home", "/j"}};
  // An empty timeout differs from an unset one: it still yields "-Dbrod.server_timeout=", while
  // the next test leaves the field unset and gets no such argument.
  inputs.serverTimeoutMillis = "";
  inputs.jvmOpts = {"-Xss4m", "-Dz=1"};
  inputs.classPath = {"/a.jar", "/b dir/c.jar"};
  JvmCommand command = brodLaunchJvmCommand(inputs);
  EXPECT_THAT(command.arguments, ElementsAre("/jdk/bin/java", "-DBROD_X=1", "-Dbrod.server_timeout=",
                                             "-Dfile.encoding=UTF-8", "-Xss4m", "-Dz=1", "-cp", "/a.jar:/b dir/c.jar"));
  EXPECT_EQ(command.secretProperties, (PropertyMap{{"BROD_API_TOKEN", "t0p"}}));
}

TEST(BrodLaunchJvmCommand, OmitsTheTimeOutWhenUnsetAndUsesTheGivenSeparator) {
  JvmCommandInputs inputs;
  inputs.javaExe = "java";
  inputs.classPath = {"a", "b"};
  inputs.pathListSeparator = ';';
  EXPECT_THAT(brodLaunchJvmCommand(inputs).arguments, ElementsAre("java", "-Dfile.encoding=UTF-8", "-cp", "a;b"));
}

TEST(ArgumentFile, QuotesEachPropertyOnItsOwnLine) {
  // Inside the quotes a quote mark, a backslash and a line break each gain a backslash, so the
  // value's own line break cannot end the line early. An empty value still gets its line.
  EXPECT_EQ(argumentFileContent({{"a.token", "x y\"z\\\n"}, {"b.secret", ""}}),
            "\"-Da.token=x y\\\"z\\\\\\n\"\n\"-Db.secret=\"\n");
}

struct EnvironmentCase {
  const char* name;
  Environment launcher;
  std::optional<std::string> javaOptions;  // the child's JDK_JAVA_OPTIONS
  std::string executable;
};

class ChildEnvironmentTest : public ::testing::TestWithParam<EnvironmentCase> {};

TEST_P(ChildEnvironmentTest, SetsTheLauncherVariables) {
  int executableAsked = 0;
  // The path is a callback so that the count can show it is asked for once, and not at all when
  // the launcher's environment already names the executable.
  Environment child = childEnvironment({GetParam().launcher, "/w", [&] {
                                          ++executableAsked;
                                          return std::string("/bin/brod");
                                        }});
  EXPECT_EQ(child["BROD_WORKSPACE_ROOT"], "/w");
  EXPECT_EQ(child["BROD_ENABLE_STATIC_CHECKS"], "true");
  EXPECT_EQ(child["BROD_EXECUTABLE_PATH"], GetParam().executable);
  EXPECT_EQ(executableAsked, GetParam().launcher.count("BROD_EXECUTABLE_PATH") ? 0 : 1);
  // Looking up with find keeps a missing variable apart from an empty one; child[...] would insert
  // an empty string and hide the difference.
  auto options = child.find("JDK_JAVA_OPTIONS");
  EXPECT_EQ(options == child.end() ? std::nullopt : std::optional(options->second), GetParam().javaOptions);
  EXPECT_EQ(child["KEEP"], GetParam().launcher.count("KEEP") ? "me" : "");
}

// A lone JDK_JAVA_OPTIONS is inherited as it is, even blank. When both variables are set the outer
// blanks go: " -Da=1" and "-Db=2 " give "-Da=1 -Db=2".
INSTANTIATE_TEST_SUITE_P(
    Variables, ChildEnvironmentTest,
    ::testing::Values(
        EnvironmentCase{"only JAVA_OPTS", {{"JAVA_OPTS", "-Xmx1g"}, {"KEEP", "me"}}, "-Xmx1g", "/bin/brod"},
        EnvironmentCase{"neither", {}, std::nullopt, "/bin/brod"},
        EnvironmentCase{"blank JDK_JAVA_OPTIONS is inherited", {{"JDK_JAVA_OPTIONS", "   "}}, "   ", "/bin/brod"},
        EnvironmentCase{
            "both joined", {{"JDK_JAVA_OPTIONS", " -Da=1"}, {"JAVA_OPTS", "-Db=2 "}}, "-Da=1 -Db=2", "/bin/brod"},
        EnvironmentCase{"executable path kept", {{"BROD_EXECUTABLE_PATH", "/mine"}}, std::nullopt, "/mine"}),
    testing_support::CaseName());

TEST(RunId, IsEightLowerCaseHexDigits) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    std::string id = newRunId();
    EXPECT_EQ(id.size(), 8u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
    seen.insert(id);
  }
  // Eight hex digits allow 16^8 ids, so repeats among 50 are rare; the bound tolerates a few
  // instead of demanding 50 distinct ones.
  EXPECT_GT(seen.size(), 45u);
}

}  // namespace
}  // namespace brod::launcher
