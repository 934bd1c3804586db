// The proxy set-up of every run: the resolver module reads the Maven
// settings file once, a warm run remembers that it names no proxy, and a
// proxy it names reaches the daemon as user-set properties.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "launcher_project.h"

namespace brod::e2e {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr const char* kNoProxies = "<settings><proxies/></settings>\n";
constexpr const char* kProxy =
    "<settings><proxies><proxy><id>test</id><active>true</active><protocol>http</protocol>"
    "<host>127.0.0.1</host><port>3128</port><username>proxy-user</username>"
    "<password>proxy-secret-pw</password></proxy></proxies></settings>\n";

/// The files below `root` whose content holds `text`.
std::vector<std::string> filesHolding(const fs::path& root, const std::string& text) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file() && readWhole(entry.path()).find(text) != std::string::npos) {
      found.push_back(entry.path().string());
    }
  }
  return found;
}

class ProxySetup : public ::testing::Test {
 protected:
  void SetUp() override {
    project_.seedCaches();
    project_.env()["DIRIZADA_MAVEN_HOME"] = (home_ / "m2").string();
    project_.env()["VOZAZ_ODI_CONFIG"] = home_.write("config.json", "{}\n").string();
    // Every run names the libraries it maps, so all runs share one environment.
    project_.env()["LD_DEBUG"] = "files";
  }
  bool loadsTheModule(const RunResult& result) const {
    return result.err.find("libbrod-resolver") != std::string::npos;
  }

  TempDir home_;
  LauncherProject project_;
};

TEST_F(ProxySetup, ASettingsFileWithoutProxiesIsReadOnlyUntilItChanges) {
  home_.write("m2/settings.xml", kNoProxies);
  RunResult first = project_.run({"echo"});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_TRUE(loadsTheModule(first));
  RunResult warm = project_.run({"echo"});
  ASSERT_EQ(warm.status, 0) << warm.err;
  EXPECT_FALSE(loadsTheModule(warm)) << warm.err;

  home_.write("m2/settings.xml", kProxy);
  for (int run = 0; run < 2; ++run) {
    RunResult result = project_.run({"echo"});
    ASSERT_EQ(result.status, 0) << result.err;
    // A proxy is never remembered: its password would be.
    EXPECT_TRUE(loadsTheModule(result)) << run;
    EXPECT_THAT(linesWith(result.out, "prop:http.proxyHost="), ElementsAre("127.0.0.1"));
    EXPECT_THAT(linesWith(result.out, "prop:http.proxyPort="), ElementsAre("3128"));
    EXPECT_THAT(linesWith(result.out, "prop:http.proxyUser="), ElementsAre("proxy-user"));
  }
  EXPECT_THAT(filesHolding(project_.path() / "out", "proxy-secret-pw"), IsEmpty());

  home_.write("m2/settings.xml", kNoProxies);
  EXPECT_TRUE(loadsTheModule(project_.run({"echo"})));
  RunResult again = project_.run({"echo"});
  EXPECT_FALSE(loadsTheModule(again));
  EXPECT_THAT(again.out, Not(HasSubstr("prop:http.proxyHost=")));
}

TEST_F(ProxySetup, AnotherEnvironmentAsksTheModuleAgain) {
  RunResult first = project_.run({"echo"});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_TRUE(loadsTheModule(first));
  EXPECT_FALSE(loadsTheModule(project_.run({"echo"})));
  // The settings file appears where another Maven home says.
  project_.env()["DIRIZADA_MAVEN_HOME"] = (home_ / "other").string();
  home_.write("other/settings.xml", kProxy);
  RunResult moved = project_.run({"echo"});
  ASSERT_EQ(moved.status, 0) << moved.err;
  EXPECT_TRUE(loadsTheModule(moved));
  EXPECT_THAT(linesWith(moved.out, "prop:http.proxyHost="), ElementsAre("127.0.0.1"));
}

TEST_F(ProxySetup, ALaunchFromAnotherShellOrToolStaysWarm) {
  home_.write("m2/settings.xml", kNoProxies);
  project_.env()["_"] = "/usr/bin/make";
  project_.env()["SHLVL"] = "1";
  ASSERT_TRUE(loadsTheModule(project_.run({"echo"})));
  project_.env()["_"] = "/usr/bin/time";
  project_.env()["SHLVL"] = "3";
  project_.env()["OLDPWD"] = "/elsewhere";
  // A new terminal's own variables, or an `env FOO=1` in front.
  project_.env()["TERM_SESSION_ID"] = "w0t0p0:1234";
  project_.env()["FOO"] = "1";
  RunResult warm = project_.run({"echo"});
  ASSERT_EQ(warm.status, 0) << warm.err;
  EXPECT_FALSE(loadsTheModule(warm)) << warm.err;
}

TEST_F(ProxySetup, AMalformedConfigurationFailsBeforeTheDaemonPath) {
  home_.write("config.json", "{ not json");
  RunResult result = project_.run({"echo"});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.err, HasSubstr("Exception in thread \"main\" "));
  EXPECT_THAT(result.err, Not(HasSubstr("Brod launcher failed")));
  EXPECT_EQ(result.out, "");
}

}  // namespace
}  // namespace brod::e2e
