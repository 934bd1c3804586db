// The key of the proxy set-up's cache entry: it holds every environment
// variable and property the set-up reads, on each of the set-up's paths, and
// nothing else moves it.

#include "brod/launcher/proxy_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "dirizada/platform_resolve.h"
#include "platform/http.h"
#include "platform/input_trace.h"
#include "platform/properties.h"
#include "support/temp_dir.h"

namespace brod::launcher {
namespace {

bool holds(std::span<const std::string_view> names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

constexpr const char* kProxySettings =
    "<settings><proxies><proxy><host>127.0.0.1</host><port>3128</port><username>u</username>"
    "<password>p</password></proxy></proxies></settings>\n";

// Where the set-up finds what it reads. Each case runs in a process of its
// own, so values the resolver computes once per process are read here.
struct Situation {
  const char* name;
  void (*prepare)(const testing_support::TempDir& home);
};

void unsetAll() {
  for (const char* name : {"DIRIZADA_MAVEN_HOME", "MAVEN_HOME", "VOZAZ_ODI_CONFIG"}) ::unsetenv(name);
}

const Situation kSituations[] = {
    // Every fallback: no variable, no file, homes from the process.
    {"NothingConfigured",
     [](const testing_support::TempDir& home) {
       unsetAll();
       ::setenv("HOME", home.path().c_str(), 1);
       platform::Properties::process().set("user.home", home.path().string());
     }},
    {"SettingsFileNamesAProxy",
     [](const testing_support::TempDir& home) {
       unsetAll();
       home.write("m2/settings.xml", kProxySettings);
       ::setenv("DIRIZADA_MAVEN_HOME", home.file("m2").c_str(), 1);
     }},
    {"ConfigurationStoreNamesAProxy",
     [](const testing_support::TempDir& home) {
       unsetAll();
       home.write("m2/settings.xml", "<settings><proxies/></settings>\n");
       ::setenv("DIRIZADA_MAVEN_HOME", home.file("m2").c_str(), 1);
       const auto config = home.write(
           "config.json",
           R"({"httpProxy": {"address": "http://127.0.0.1:3128", "user": "value:u", "password": "value:p"}})");
       ::setenv("VOZAZ_ODI_CONFIG", config.c_str(), 1);
     }},
    {"PropertiesNameAProxy",
     [](const testing_support::TempDir& home) {
       unsetAll();
       ::setenv("MAVEN_HOME", home.file("m2").c_str(), 1);
       auto& properties = platform::Properties::process();
       properties.set("http.proxyHost", "127.0.0.1");
       properties.set("http.proxyUser", "u");
       properties.set("http.proxyPassword", "p");
     }},
};

class ProxySetupReads : public ::testing::TestWithParam<Situation> {
 protected:
  void TearDown() override { platform::setProxyAuthenticator(nullptr); }
  testing_support::TempDir home_;
};

TEST_P(ProxySetupReads, NothingOutsideTheKey) {
  GetParam().prepare(home_);
  platform::InputTrace trace;
  // What the module does: the files' identities first, then the set-up.
  dirizada::PlatformResolve::proxySetupInputs();
  dirizada::PlatformResolve::proxySetup();
  EXPECT_FALSE(trace.readEverything());
  const ProxySetupInputs& inputs = proxySetupInputs();
  for (const std::string& name : trace.variables()) {
    EXPECT_TRUE(holds(inputs.variables, name)) << "the set-up reads the variable " << name;
  }
  for (const std::string& name : trace.properties()) {
    EXPECT_TRUE(holds(inputs.properties, name)) << "the set-up reads the property " << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Situations, ProxySetupReads, ::testing::ValuesIn(kSituations),
                         [](const auto& info) { return std::string(info.param.name); });

// Restores a variable and a property as they were.
class ProxySetupKey : public ::testing::Test {
 protected:
  void TearDown() override {
    ::unsetenv("BROD_TEST_UNRELATED");
    ::unsetenv("MAVEN_HOME");
    auto& properties = platform::Properties::process();
    for (const char* name : {"maven.home", "http.proxyPassword", "brod.test.unrelated"}) properties.remove(name);
  }
};

TEST_F(ProxySetupKey, MovesWithTheInputsAlone) {
  auto& properties = platform::Properties::process();
  ::unsetenv("MAVEN_HOME");
  properties.remove("maven.home");
  const std::string initial = proxySetupKey();

  // Not read by the set-up: a new terminal's or tool's variables.
  ::setenv("BROD_TEST_UNRELATED", "1", 1);
  properties.set("brod.test.unrelated", "1");
  EXPECT_EQ(proxySetupKey(), initial);

  ::setenv("MAVEN_HOME", "", 1);
  const std::string emptyVariable = proxySetupKey();
  EXPECT_NE(emptyVariable, initial) << "set to the empty text is not unset";
  ::setenv("MAVEN_HOME", "/elsewhere", 1);
  EXPECT_NE(proxySetupKey(), emptyVariable);
  ::unsetenv("MAVEN_HOME");
  EXPECT_EQ(proxySetupKey(), initial);

  properties.set("maven.home", "/elsewhere");
  EXPECT_NE(proxySetupKey(), initial);
  properties.remove("maven.home");

  // A password counts only as given, so no digest of it reaches the file.
  properties.set("http.proxyPassword", "first");
  const std::string withPassword = proxySetupKey();
  EXPECT_NE(withPassword, initial);
  properties.set("http.proxyPassword", "second");
  EXPECT_EQ(proxySetupKey(), withPassword);
}

}  // namespace
}  // namespace brod::launcher
