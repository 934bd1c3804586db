// The proxy set-up's cache entry: it records every environment variable and
// property the set-up reads, on each of the set-up's paths; a change of one
// of them, or of a file it read, asks the set-up again, and nothing else does.

#include "brod/launcher/proxy_setup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "brod/resolver_module/traced_proxy_setup.h"
#include "platform/fs.h"
#include "platform/http.h"
#include "platform/input_trace.h"
#include "platform/properties.h"
#include "support/temp_dir.h"

namespace brod::launcher {
namespace {

using resolver_interface::ProcessInput;
using resolver_interface::ProxySetupReads;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kNoProxies = "<settings><proxies/></settings>\n";
constexpr const char* kProxySettings =
    "<settings><proxies><proxy><host>127.0.0.1</host><port>3128</port><username>u</username>"
    "<password>p</password></proxy></proxies></settings>\n";

bool recorded(const ProxySetupReads& reads, const platform::InputTrace::Read& read) {
  const auto kind =
      read.kind == platform::InputTrace::Kind::property ? ProcessInput::Kind::property : ProcessInput::Kind::variable;
  return std::find(reads.inputs.begin(), reads.inputs.end(), ProcessInput{kind, read.name}) != reads.inputs.end();
}

bool isProxyUserGiven(std::string_view property) {
  return property.ends_with(".proxyHost") || property.ends_with(".proxyUser");
}

void unsetAll() {
  for (const char* name : {"DIRIZADA_MAVEN_HOME", "MAVEN_HOME", "VOZAZ_ODI_CONFIG"}) ::unsetenv(name);
}

// Where the set-up finds what it reads. Each case runs in a process of its
// own, so values the resolver computes once per process are read here.
struct Situation {
  const char* name;
  void (*prepare)(const testing_support::TempDir& home);
};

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
       home.write("m2/settings.xml", kNoProxies);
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

class ProxySetupReadsAll : public ::testing::TestWithParam<Situation> {
 protected:
  void TearDown() override { platform::setProxyAuthenticator(nullptr); }
  testing_support::TempDir home_;
};

// Whatever the set-up reads while the module runs it, the record holds.
TEST_P(ProxySetupReadsAll, NothingOutsideTheRecord) {
  GetParam().prepare(home_);
  platform::InputTrace around;
  const ProxySetupReads reads = resolver_module::tracedProxySetup();
  EXPECT_FALSE(around.readEverything());
  EXPECT_FALSE(reads.readEverything);
  ASSERT_FALSE(around.reads().empty());
  for (const platform::InputTrace::Read& read : around.reads()) {
    EXPECT_TRUE(recorded(reads, read)) << "the set-up reads " << read.name << " and the record leaves it out";
  }
  EXPECT_FALSE(reads.files.empty());
}

INSTANTIATE_TEST_SUITE_P(Situations, ProxySetupReadsAll, ::testing::ValuesIn(kSituations),
                         [](const auto& info) { return std::string(info.param.name); });

// A project as many users have it: a Maven home and a configuration file
// named, neither naming a proxy. The set-up is the module's own code.
class ProxySetupEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetAll();
    home_.write("m2/settings.xml", kNoProxies);
    home_.write("config.json", "{}\n");
    ::setenv("DIRIZADA_MAVEN_HOME", home_.file("m2").c_str(), 1);
    ::setenv("VOZAZ_ODI_CONFIG", home_.file("config.json").c_str(), 1);
  }
  void TearDown() override {
    unsetAll();
    for (const char* name : {"BROD_TEST_UNRELATED", "HOME"}) ::unsetenv(name);
    auto& properties = platform::Properties::process();
    for (const char* name : {"brod.test.unrelated", "dirizada.proxy-setup.debug", "http.proxyPassword", "user.home"}) {
      properties.remove(name);
    }
  }
  void setUp() { proxySetup(out_.path(), run_); }
  std::string entryText() const { return out_.read("brod-launcher/proxy-setup"); }

  testing_support::TempDir home_;
  testing_support::TempDir out_;
  int runs_ = 0;
  ProxySetupReads lastReads_;
  ProxySetupRun run_ = [this] {
    ++runs_;
    lastReads_ = resolver_module::tracedProxySetup();
    return std::optional(lastReads_);
  };
};

TEST_F(ProxySetupEntry, AWarmRunLooksUpOnlyWhatTheSetUpRead) {
  setUp();
  ASSERT_EQ(runs_, 1);
  const ProcessInput userHome{ProcessInput::Kind::property, "user.home"};
  ASSERT_THAT(lastReads_.inputs, Not(Contains(userHome))) << "the homes are named";

  platform::InputTrace warm;
  setUp();
  EXPECT_EQ(runs_, 1);
  EXPECT_FALSE(warm.holds(platform::InputTrace::Kind::property, "user.home"));
  EXPECT_FALSE(warm.readEverything());
  // Only the recorded inputs, and the properties that tell whether a proxy
  // user is given.
  for (const platform::InputTrace::Read& read : warm.reads()) {
    EXPECT_TRUE(recorded(lastReads_, read) || isProxyUserGiven(read.name)) << read.name;
  }
}

// A change made between a first run and the next, and whether the next asks
// the set-up again.
struct Change {
  const char* name;
  void (*apply)(const testing_support::TempDir& home);
  bool asksAgain;
};

const Change kChanges[] = {
    // A new terminal's variables, an `env FOO=1` in front.
    {"AnUnreadVariable", [](const testing_support::TempDir&) { ::setenv("BROD_TEST_UNRELATED", "1", 1); }, false},
    {"AnUnreadProperty",
     [](const testing_support::TempDir&) { platform::Properties::process().set("brod.test.unrelated", "1"); }, false},
    // Read only when the first Maven home is not named.
    {"AVariableTheSetUpPassedOver", [](const testing_support::TempDir&) { ::setenv("MAVEN_HOME", "/elsewhere", 1); },
     false},
    {"TheHomeOfTheAccount",
     [](const testing_support::TempDir&) {
       ::setenv("HOME", "/elsewhere", 1);
       platform::Properties::process().set("user.home", "/elsewhere");
     },
     false},
    {"ARecordedVariable",
     [](const testing_support::TempDir& home) {
       home.write("other/settings.xml", kNoProxies);
       ::setenv("DIRIZADA_MAVEN_HOME", home.file("other").c_str(), 1);
     },
     true},
    {"ARecordedVariableUnset", [](const testing_support::TempDir&) { ::unsetenv("VOZAZ_ODI_CONFIG"); }, true},
    {"ARecordedPropertySetToTheEmptyText",
     [](const testing_support::TempDir&) { platform::Properties::process().set("dirizada.proxy-setup.debug", ""); },
     true},
    {"TheSettingsFileRewritten",
     [](const testing_support::TempDir& home) { home.write("m2/settings.xml", kProxySettings); }, true},
    {"TheConfigurationFileRemoved",
     [](const testing_support::TempDir& home) { std::filesystem::remove(home.path() / "config.json"); }, true},
};

class ProxySetupChange : public ProxySetupEntry, public ::testing::WithParamInterface<Change> {};

TEST_P(ProxySetupChange, AsksTheSetUpAgainOnlyForWhatItRead) {
  setUp();
  ASSERT_EQ(runs_, 1);
  GetParam().apply(home_);
  setUp();
  EXPECT_EQ(runs_, GetParam().asksAgain ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(Changes, ProxySetupChange, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProxySetupEntry, KeepsNoValueAndAPasswordOnlyAsGiven) {
  auto& properties = platform::Properties::process();
  properties.set("http.proxyPassword", "first-secret");
  const ProxySetupReads reads{
      {{ProcessInput::Kind::variable, "DIRIZADA_MAVEN_HOME"}, {ProcessInput::Kind::property, "http.proxyPassword"}},
      false,
      {}};
  const CachedValues values = proxySetupEntry(reads);
  EXPECT_TRUE(proxySetupEntryHolds(values));
  for (const std::string& value : values) {
    EXPECT_THAT(value, Not(HasSubstr("first-secret")));
    EXPECT_THAT(value, Not(HasSubstr(home_.path().string())));
  }
  properties.set("http.proxyPassword", "second-secret");
  EXPECT_TRUE(proxySetupEntryHolds(values));
  properties.remove("http.proxyPassword");
  EXPECT_FALSE(proxySetupEntryHolds(values));
}

// Outcomes no entry can stand for: each run asks the set-up.
struct NeverKept {
  const char* name;
  void (*prepare)();
  std::optional<ProxySetupReads> (*outcome)();
};

const NeverKept kNeverKept[] = {
    {"ASetUpThatSetAProxy", [] {}, [] { return std::optional<ProxySetupReads>(); }},
    {"ASetUpThatReadTheWholeEnvironment", [] {},
     [] {
       return std::optional(ProxySetupReads{{}, true, {{"/nowhere", "absent"}}});
     }},
    {"AProxyUserOnTheCommandLine",
     [] {
       platform::Properties::process().set("https.proxyHost", "127.0.0.1");
       platform::Properties::process().set("https.proxyUser", "u");
     },
     [] {
       return std::optional(ProxySetupReads{{}, false, {{"/nowhere", "absent"}}});
     }},
};

class ProxySetupNeverKept : public ::testing::TestWithParam<NeverKept> {
 protected:
  void TearDown() override {
    for (const char* name : {"https.proxyHost", "https.proxyUser"}) platform::Properties::process().remove(name);
  }
};

TEST_P(ProxySetupNeverKept, EveryRunAsks) {
  testing_support::TempDir out;
  GetParam().prepare();
  int runs = 0;
  const ProxySetupRun run = [&] {
    ++runs;
    return GetParam().outcome();
  };
  proxySetup(out.path(), run);
  proxySetup(out.path(), run);
  EXPECT_EQ(runs, 2);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, ProxySetupNeverKept, ::testing::ValuesIn(kNeverKept),
                         [](const auto& info) { return std::string(info.param.name); });

// Entries as earlier launchers wrote them, each for the same set-up: keyed on
// a digest of fixed inputs, and a kind, a name and a state a line.
class ProxySetupEarlierEntry : public ProxySetupEntry, public ::testing::WithParamInterface<const char*> {};

TEST_P(ProxySetupEarlierEntry, IsAskedAgainAndReplaced) {
  const std::string settings = home_.file("m2/settings.xml");
  std::string entry = GetParam();
  entry.replace(entry.find("SETTINGS"), 8, settings);
  entry.replace(entry.find("IDENTITY"), 8, platform::fileIdentity(settings));
  out_.write("brod-launcher/proxy-setup", entry);
  setUp();
  EXPECT_EQ(runs_, 1);
  EXPECT_NE(entryText(), entry);
  setUp();
  EXPECT_EQ(runs_, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ProxySetupEarlierEntry,
    ::testing::Values("\"no proxy cf4ab25c2515f37a\"\n\"SETTINGS\"\n\"IDENTITY\"",
                      "\"no proxy, given what the set-up read\"\n\"property\"\n\"dirizada.proxy-setup.debug\"\n"
                      "\"unset\"\n\"file\"\n\"SETTINGS\"\n\"IDENTITY\""));

}  // namespace
}  // namespace brod::launcher
