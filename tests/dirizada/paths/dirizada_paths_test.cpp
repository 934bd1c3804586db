#include "dirizada/paths/dirizada_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/fs_path.h"
#include "support/failure_text.h"
#include "support/temp_dir.h"

namespace dirizada::paths {
namespace {

using testing_support::failureText;

std::string cwd() { return platform::FsPath::parse("").toAbsolute().text(); }

TEST(DirizadaPathsTest, ExplicitValuesWinAndAreUsedAsTheyAre) {
  EXPECT_EQ(DirizadaPaths::computeCacheDirectoryFrom("relative/cache", "/p", "v1"), "relative/cache");
  EXPECT_EQ(DirizadaPaths::computeCacheDirectoryFrom(std::nullopt, "", "v1"), "");
  EXPECT_FALSE(std::filesystem::exists("relative/cache"));

  EXPECT_EQ(DirizadaPaths::configDirectories("a/../b", "/ignored"), (std::vector<std::filesystem::path>{cwd() + "/b"}));
  EXPECT_EQ(DirizadaPaths::configDirectories(std::nullopt, "/p/./q"), (std::vector<std::filesystem::path>{"/p/q"}));
  EXPECT_EQ(DirizadaPaths::configDirectories("", std::nullopt), (std::vector<std::filesystem::path>{cwd()}));

  EXPECT_EQ(DirizadaPaths::ruvovConfigFile("", "x.json"), "x.json");
  EXPECT_EQ(DirizadaPaths::ruvovConfigFile("e.json", "x.json"), "e.json");
}

TEST(DirizadaPathsTest, DefaultsComeFromTheDirizadaDirectoriesOnce) {
  testing_support::TempDir dir;
  setenv("XDG_CACHE_HOME", dir.path().c_str(), 1);
  setenv("XDG_CONFIG_HOME", (dir.path() / "conf").c_str(), 1);
  setenv("XDG_DATA_HOME", (dir.path() / "data").c_str(), 1);
  const std::string v1 = DirizadaPaths::computeCacheDirectoryFrom(std::nullopt, std::nullopt, "v1");
  EXPECT_EQ(v1, (dir.path() / "dirizada/v1").string());
  EXPECT_TRUE(std::filesystem::is_directory(v1));
  EXPECT_EQ(DirizadaPaths::computeCacheDirectoryFrom(std::nullopt, std::nullopt, "arc"),
            (dir.path() / "dirizada/arc").string());
  EXPECT_EQ(DirizadaPaths::configDirectories(std::nullopt, std::nullopt),
            (std::vector<std::filesystem::path>{dir.path() / "conf/dirizada"}));
  EXPECT_EQ(DirizadaPaths::ruvovConfigFile(std::nullopt, std::nullopt),
            (dir.path() / "data/vozazodi/secrets/config.json").string());

  // Computed once: a later change of the environment has no effect.
  const auto* first = &DirizadaPaths::dirizadaDirectories();
  setenv("XDG_CACHE_HOME", "/elsewhere", 1);
  EXPECT_EQ(&DirizadaPaths::dirizadaDirectories(), first);
  EXPECT_EQ(DirizadaPaths::dirizadaDirectories().cacheDir, (dir.path() / "dirizada").string());
  unsetenv("XDG_CACHE_HOME");
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("XDG_DATA_HOME");
}

TEST(DirizadaPathsTest, ChoosesTheWindowsProviderByRuntimeVersion) {
  const std::string kPowerShell = "Couldn't find pwsh.exe or powershell.exe";
  const std::pair<std::string, bool> cases[] = {
      {"1.8.0_392", false}, {"17.0.2", false}, {"23.0.1", true}, {"22", true}};
  for (const auto& [version, powerShell] : cases) {
    const auto provider = DirizadaPaths::jdkAwareSupplier(version)();
    const auto text = failureText([&] { provider->winDirs({"id"}); });
    EXPECT_EQ(text.find(kPowerShell) != std::string::npos, powerShell) << version << ": " << text;
  }
  EXPECT_EQ(failureText([] { DirizadaPaths::jdkAwareSupplier("x.1"); }),
            "java.lang.NumberFormatException: For input string: \"x\"");
}

}  // namespace
}  // namespace dirizada::paths
