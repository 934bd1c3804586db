/*
 * Checks where default credentials come from and in which order. Entries from the configuration
 * file come first, followed by those of the credentials setting; only when that setting is absent
 * are the property files of the configuration directories used. The setting either names a file or
 * holds entries, one on each line. The result is a list of sources, and file sources are read
 * later, when their entries are asked for.
 */
#include <gtest/gtest.h>

#include "dirizada/cache/cache_env.h"
#include "platform/failure.h"
#include "support/environment_variables.h"
#include "support/file_url.h"
#include "support/native_path.h"
#include "support/temp_dir.h"

namespace dirizada::cache {
namespace {

using credentials::Credentials;
using credentials::DirectCredentials;
using credentials::FileCredentials;
using testing_support::nativeSeparators;

class CacheCredentials : public ::testing::Test {
 protected:
  // Runs the lookup on values passed in directly, so the process environment plays no part.
  // Without withConfig the configuration path names a file that is never written, which leaves
  // that source empty.
  std::vector<Credentials> defaults(std::optional<std::string> setting, bool withConfig = false) {
    const util::EnvValues conf{(withConfig ? dir_.file("config.json") : dir_.file("no-config.json")), std::nullopt};
    return CacheEnv::defaultCredentials({std::move(setting), std::nullopt}, conf, {dir_.file("conf"), std::nullopt});
  }

  // Each test gets its own fixture object and so its own directory; files written by one test are
  // not seen by another.
  testing_support::TempDir dir_;
};

TEST_F(CacheCredentials, SettingNamesAFileOrHoldsEntries) {
  // A file URI gives the system's path; a path is taken as it is written.
  EXPECT_EQ(defaults("file:///home/u/creds.properties"),
            (std::vector<Credentials>{FileCredentials{nativeSeparators("/home/u/creds.properties"), true}}));
  EXPECT_EQ(defaults("  /home/u/creds.properties"),
            (std::vector<Credentials>{FileCredentials{"/home/u/creds.properties", true}}));
  // A realm in brackets after the host belongs to the entry and not to the host name: "h2(R)"
  // gives host "h2" with realm "R".
  EXPECT_EQ(defaults("h1 u:p\nh2(R) v:q"),
            (std::vector<Credentials>{DirectCredentials::of("h1", "u", "p"),
                                      DirectCredentials::of("h2", "v", "q").withRealm("R")}));
  // An empty setting gives nothing, and no files.
  EXPECT_TRUE(defaults("").empty());
  // A file URI that gives no absolute path fails the call; it is not taken for an inline entry.
  EXPECT_THROW(defaults("file:relative"), platform::Failure);
}

// A bad line costs only itself. The warning names the line by number, counted from 1 with blank
// lines included, so the bad last line is number 5. The line's text is left out because it may
// hold a password.
TEST_F(CacheCredentials, AMalformedInlineLineIsSkippedWithAWarningThatDoesNotShowIt) {
  ::testing::internal::CaptureStderr();
  const auto sources = defaults("h1 u:p\nh2 secret-without-colon\n\nh3 v:q\n:bad s3cret");
  const std::string warnings = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(sources,
            (std::vector<Credentials>{DirectCredentials::of("h1", "u", "p"), DirectCredentials::of("h3", "v", "q")}));
  EXPECT_EQ(warnings,
            "Warning: ignoring malformed credentials on line 2 of DIRIZADA_CREDENTIALS environment variable.\n"
            "Warning: ignoring malformed credentials on line 5 of DIRIZADA_CREDENTIALS environment variable.\n");
}

// The main properties file is listed first even though this test never writes it, so existence is
// not checked here. In the directory, hidden files and names without the ".properties" ending are
// passed over.
TEST_F(CacheCredentials, WithoutASettingTheConfigurationDirectoriesFiles) {
  dir_.write("conf/credentials/b.properties", "");
  dir_.write("conf/credentials/.hidden.properties", "");
  dir_.write("conf/credentials/notes.txt", "");
  EXPECT_EQ(
      defaults(std::nullopt),
      (std::vector<Credentials>{FileCredentials{(dir_ / "conf" / "credentials.properties").string(), true},
                                FileCredentials{(dir_ / "conf" / "credentials" / "b.properties").string(), true}}));
}

TEST_F(CacheCredentials, FilesFoundThroughTheEnvironmentGiveTheirEntries) {
  dir_.write("conf/credentials.properties", "a.username=ann\na.password=pw1\na.host=one.example\n");
  // The value "TRUE" counts as true whatever its case.
  dir_.write("conf/credentials/extra.properties",
             "b.username=bob\nb.password=pw2\nb.host=two.example\nb.https-only=TRUE\nb.realm=R\n");
  dir_.write("named.properties", "c.username=cy\nc.password=pw3\nc.host=three.example\nc.auto=false\n");
  testing_support::setVariable("DIRIZADA_CONFIG_DIR", dir_.file("conf"));
  // Points at a file that does not exist, so a configuration on the machine running the test
  // cannot add entries.
  testing_support::setVariable("VOZAZ_ODI_CONFIG", dir_.file("no-config.json"));
  // Reads the variables anew on each call, which lets the test change them between calls, and then
  // flattens the entries of all sources in source order.
  const auto entriesOf = [] {
    std::vector<DirectCredentials> entries;
    for (const auto& source : CacheEnv::defaultCredentials(CacheEnv::credentials().read(), CacheEnv::confFile().read(),
                                                           CacheEnv::configDir().read())) {
      for (auto& entry : credentials::get(source)) entries.push_back(std::move(entry));
    }
    return entries;
  };
  // An inherited value would take the place of both files under the configuration directory, so it
  // is removed first.
  testing_support::unsetVariable("DIRIZADA_CREDENTIALS");
  EXPECT_EQ(entriesOf(), (std::vector<DirectCredentials>{
                             DirectCredentials::of("one.example", "ann", "pw1"),
                             DirectCredentials::of("two.example", "bob", "pw2").withHttpsOnly(true).withRealm("R")}));
  // A file URI: a path names a file only when it starts with "/", which no Windows path does.
  testing_support::setVariable("DIRIZADA_CREDENTIALS", "  " + testing_support::fileUrl(dir_ / "named.properties"));
  EXPECT_EQ(entriesOf(),
            std::vector<DirectCredentials>{DirectCredentials::of("three.example", "cy", "pw3").withMatchHost(false)});
  // Variables belong to the whole process and would otherwise leak into later tests.
  testing_support::unsetVariable("DIRIZADA_CREDENTIALS");
  testing_support::unsetVariable("DIRIZADA_CONFIG_DIR");
  testing_support::unsetVariable("VOZAZ_ODI_CONFIG");
}

// The entries of both sources are joined, with the configuration file in front. User and password
// carry the prefix "value:", which is removed, and an entry may have neither, as the second one
// shows.
TEST_F(CacheCredentials, ConfigurationFileEntriesComeFirst) {
  dir_.write("config.json",
             R"({"repositories":{"credentials":[{"host":"h","user":"value:u","password":"value:p","httpsOnly":true},)"
             R"({"host":"g","realm":"R","optional":false}]}})");
  DirectCredentials first = DirectCredentials::of("h", "u", "p").withHttpsOnly(true);
  DirectCredentials second;
  second.host = "g";
  second.realm = "R";
  second.optional = false;
  EXPECT_EQ(defaults("x y:z", true), (std::vector<Credentials>{first, second, DirectCredentials::of("x", "y", "z")}));
  dir_.write("config.json", R"({"repositories":{"credentials":[{"host":"h","password":"plain"}]}})");
  // This password lacks the "value:" prefix. Unlike a malformed inline line, it fails the whole
  // call.
  EXPECT_THROW(defaults(std::nullopt, true), platform::Failure);
}

}  // namespace
}  // namespace dirizada::cache
