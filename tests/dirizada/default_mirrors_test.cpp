// The default mirrors, found through the environment: mirror files of the
// configuration directories or named by DIRIZADA_MIRRORS, the extra file of
// DIRIZADA_EXTRA_MIRRORS, then the configuration file's mirrors.

#include <gtest/gtest.h>

#include "dirizada/dirizada_env.h"
#include "dirizada/platform_resolve.h"
#include "platform/failure.h"
#include "platform/fs.h"
#include "support/environment_variables.h"
#include "support/temp_dir.h"

namespace dirizada {
namespace {

// Cleared before and after each test, so that neither the caller's environment nor an earlier test
// leaks in. DIRIZADA_REPOSITORIES is not listed; the one test that sets it removes it itself.
constexpr const char* kVariables[] = {"DIRIZADA_CONFIG_DIR", "DIRIZADA_MIRRORS", "DIRIZADA_EXTRA_MIRRORS",
                                      "VOZAZ_ODI_CONFIG"};

// Every test gets a new fixture and with it an empty temporary directory. Both configuration
// locations point into it, so the settings of the machine's user play no part.
class DefaultMirrors : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetAll();
    testing_support::setVariable("DIRIZADA_CONFIG_DIR", directory_.file("conf"));
    testing_support::setVariable("VOZAZ_ODI_CONFIG", directory_.file("config.json"));
  }
  void TearDown() override { unsetAll(); }
  static void unsetAll() {
    for (const char* name : kVariables) testing_support::unsetVariable(name);
  }

  // Reads the environment again on every call and computes the list directly, so a test can change
  // a variable or a file and see the effect at once. The list that PlatformResolve keeps is not
  // involved.
  static std::vector<std::string> mirrors() {
    std::vector<std::string> texts;
    for (const auto& mirror :
         DirizadaEnv::defaultMirrors(DirizadaEnv::mirrors().read(), DirizadaEnv::mirrorsExtra().read(),
                                     DirizadaEnv::vozazOdiConfig().read(), DirizadaEnv::configDir().read())) {
      texts.push_back(mirror->toString());
    }
    return texts;
  }

  testing_support::TempDir directory_;
};

TEST_F(DefaultMirrors, FilesThenTheConfigurationFile) {
  directory_.write("conf/mirror.properties", "m.to=https://m\nm.from=https://a\nm.type=maven\n");
  directory_.write("extra.properties", "t.to=https://t/\nt.from=https://b/\n");
  directory_.write("config.json", R"({"repositories": {"mirrors": ["tree:https://c = https://d"]}})");
  testing_support::setVariable("DIRIZADA_EXTRA_MIRRORS", directory_.file("extra.properties"));
  EXPECT_EQ(mirrors(), (std::vector<std::string>{"MavenMirror(List(https://a), https://m)",
                                                 "TreeMirror(List(https://b), https://t)",
                                                 "TreeMirror(List(https://d), https://c)"}));
}

TEST_F(DefaultMirrors, TheVariableReplacesTheDirectories) {
  directory_.write("conf/mirror.properties", "m.to=https://m\nm.from=https://a\n");
  directory_.write("mine.properties", "x.to=https://x\nx.from=https://y\n");
  testing_support::setVariable("DIRIZADA_MIRRORS", directory_.file("mine.properties"));
  EXPECT_EQ(mirrors(), std::vector<std::string>{"TreeMirror(List(https://y), https://x)"});
  // A named file that does not exist gives no mirrors and does not fall back to the directories.
  testing_support::setVariable("DIRIZADA_MIRRORS", directory_.file("absent.properties"));
  EXPECT_TRUE(mirrors().empty());
  // An empty value counts as unset, so the file in the configuration directory is used again.
  testing_support::setVariable("DIRIZADA_MIRRORS", "");
  EXPECT_EQ(mirrors(), std::vector<std::string>{"TreeMirror(List(https://a), https://m)"});
}

TEST_F(DefaultMirrors, ReferencesAreOptionalAndAbsolute) {
  // For the extra file an empty value does not count as unset: it still yields a second reference,
  // and the empty path resolves to the working directory. That reference contributes no mirrors
  // and raises nothing.
  testing_support::setVariable("DIRIZADA_EXTRA_MIRRORS", "");
  const auto references = DirizadaEnv::defaultMirrorConfFiles(
      DirizadaEnv::mirrors().read(), DirizadaEnv::mirrorsExtra().read(), DirizadaEnv::configDir().read());
  ASSERT_EQ(references.size(), 2u);
  EXPECT_EQ(references[0].toString(),
            "MirrorConfFile(" + (directory_ / "conf" / "mirror.properties").string() + ", true)");
  EXPECT_EQ(references[1].path, platform::workingDirectory());
  EXPECT_TRUE(mirrors().empty());
  // With the optional flag off, the same kind of missing file is an error.
  EXPECT_THROW((params::MirrorConfFile{directory_.file("none"), false}.mirrors()), platform::Failure);
}

TEST_F(DefaultMirrors, BadSourcesRaise) {
  // One row for each kind of bad input: a mirror without a source, a configuration entry without a
  // destination, and a value that is not a list.
  const struct {
    const char* file;
    const char* content;
    std::string message;
  } cases[] = {
      {"conf/mirror.properties", "m.to=https://m\n", "Parsing " + (directory_ / "conf" / "mirror.properties").string()},
      {"config.json", R"({"repositories": {"mirrors": ["https://m"]}})",
       "Malformed mirror: Invalid mirror definition 'https://m', expected 'dest=source1;source2;...'"},
      {"config.json", R"({"repositories": {"mirrors": "x=y"}})", "Error parsing repositories.mirrors value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    // Removes what the previous row wrote; otherwise the broken properties file would still be
    // read and raise in place of the configuration error. Neither call minds if there is nothing
    // to remove.
    std::filesystem::remove_all(directory_ / "conf");
    std::filesystem::remove(directory_ / "config.json");
    directory_.write(c.file, c.content);
    try {
      mirrors();
      ADD_FAILURE() << "no failure";
    } catch (const platform::Failure& failure) {
      EXPECT_EQ(failure.message(), c.message);
    }
  }
}

// The kept list: a failure keeps nothing, and a success is not read again.
TEST_F(DefaultMirrors, TheFrontEndKeepsTheFirstListThatComputes) {
  // This mirror lacks its source, so the first computation fails. The test needs a process in
  // which no list has been kept yet, or the call would return that list instead of raising.
  directory_.write("conf/mirror.properties", "m.to=https://m\n");
  EXPECT_THROW(PlatformResolve::defaultMirrors(), platform::Failure);
  directory_.write("conf/mirror.properties", "m.to=https://m\nm.from=https://a\n");
  // Succeeds only because the failed attempt was not remembered.
  ASSERT_EQ(PlatformResolve::defaultMirrors().size(), 1u);
  // The file now holds no mirrors at all, yet the kept list still has its one entry.
  directory_.write("conf/mirror.properties", "");
  EXPECT_EQ(PlatformResolve::defaultMirrors().size(), 1u);
  // Repositories follow the same rule with a separate kept list: changing the variable after the
  // first success has no effect on the count.
  testing_support::setVariable("DIRIZADA_REPOSITORIES", "central");
  EXPECT_EQ(PlatformResolve::defaultRepositories().size(), 1u);
  testing_support::setVariable("DIRIZADA_REPOSITORIES", "central central");
  EXPECT_EQ(PlatformResolve::defaultRepositories().size(), 1u);
  testing_support::unsetVariable("DIRIZADA_REPOSITORIES");
}

}  // namespace
}  // namespace dirizada
