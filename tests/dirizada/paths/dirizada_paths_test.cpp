#include "dirizada/paths/dirizada_paths.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/fs_path.h"
#include "support/environment_variables.h"
#include "support/failure_text.h"
#include "support/native_path.h"
#include "support/temp_dir.h"

// Only a Windows build asks PowerShell, and has its stand-in.
#ifndef BROD_TEST_POWER_SHELL_FOLDER
#define BROD_TEST_POWER_SHELL_FOLDER ""
#endif

namespace dirizada::paths {
namespace {

using testing_support::failureText;

using testing_support::nativePath;

std::string cwd() { return platform::FsPath::parse("").toAbsolute().text(); }

TEST(DirizadaPathsTest, ExplicitValuesWinAndAreUsedAsTheyAre) {
  EXPECT_EQ(DirizadaPaths::computeCacheDirectoryFrom("relative/cache", "/p", "v1"), "relative/cache");
  EXPECT_EQ(DirizadaPaths::computeCacheDirectoryFrom(std::nullopt, "", "v1"), "");
  EXPECT_FALSE(std::filesystem::exists("relative/cache"));

  using Paths = std::vector<std::filesystem::path>;
  EXPECT_EQ(DirizadaPaths::configDirectories("a/../b", "/ignored"),
            Paths{platform::FsPath::parse(cwd()).resolve("b").text()});
  EXPECT_EQ(DirizadaPaths::configDirectories(std::nullopt, "/p/./q"), Paths{nativePath("/p/q")});
  EXPECT_EQ(DirizadaPaths::configDirectories("", std::nullopt), Paths{cwd()});

  EXPECT_EQ(DirizadaPaths::ruvovConfigFile("", "x.json"), "x.json");
  EXPECT_EQ(DirizadaPaths::ruvovConfigFile("e.json", "x.json"), "e.json");
}

// The per-user folders each system gives: from the XDG variables on Linux,
// from the known folders on Windows. There they come from PowerShell, found
// on Path: a stand-in that answers with this test's folders, since Wine's
// own prints nothing.
class PerUserFolders {
 public:
  PerUserFolders() {
    if (testing_support::kWindowsPaths) {
      set("Path", nativePath(BROD_TEST_POWER_SHELL_FOLDER) + ";" + platform::getEnv("Path").value_or(""));
      set(std::string("BROD_TEST_KNOWN_FOLDER_") + shaded::dirs::impl::kRoamingAppData, dir_.file("Roaming"));
      set(std::string("BROD_TEST_KNOWN_FOLDER_") + shaded::dirs::impl::kLocalAppData, dir_.file("Local"));
    } else {
      set("XDG_CACHE_HOME", dir_.file("cache"));
      set("XDG_CONFIG_HOME", dir_.file("conf"));
      set("XDG_DATA_HOME", dir_.file("data"));
    }
  }
  ~PerUserFolders() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        testing_support::setVariable(name, *value);
      } else {
        testing_support::unsetVariable(name);
      }
    }
  }

  /// A path below the test's folders, written with "/".
  std::string below(std::string_view relative) const { return dir_.file(testing_support::nativeSeparators(relative)); }
  /// Changes every variable the folders came from.
  void move() {
    for (const auto& [name, value] : saved_) {
      if (name != "Path") testing_support::setVariable(name, dir_.file("elsewhere"));
    }
  }

 private:
  void set(const std::string& name, const std::string& value) {
    saved_.emplace_back(name, platform::getEnv(name));
    testing_support::setVariable(name, value);
  }

  testing_support::TempDir dir_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(DirizadaPathsTest, DefaultsComeFromTheDirizadaDirectoriesOnce) {
  PerUserFolders folders;
  // Linux and Windows name them apart: a lower-case project below each XDG
  // folder, or the project's own name below the roaming and local folders.
  struct Expected {
    const char* v1;
    const char* arc;
    const char* config;
    const char* ruvovConfig;
    const char* cacheDir;
  };
  const Expected expected =
      testing_support::kWindowsPaths
          ? Expected{"Local/Dirizada/cache/v1", "Local/Dirizada/cache/arc", "Roaming/Dirizada/config",
                     "Local/VozazOdi/data/secrets/config.json", "Local/Dirizada/cache"}
          : Expected{"cache/dirizada/v1", "cache/dirizada/arc", "conf/dirizada", "data/vozazodi/secrets/config.json",
                     "cache/dirizada"};
  const std::string v1 = DirizadaPaths::computeCacheDirectoryFrom(std::nullopt, std::nullopt, "v1");
  EXPECT_EQ(v1, folders.below(expected.v1));
  EXPECT_TRUE(std::filesystem::is_directory(v1));
  EXPECT_EQ(DirizadaPaths::computeCacheDirectoryFrom(std::nullopt, std::nullopt, "arc"), folders.below(expected.arc));
  EXPECT_EQ(DirizadaPaths::configDirectories(std::nullopt, std::nullopt),
            (std::vector<std::filesystem::path>{folders.below(expected.config)}));
  EXPECT_EQ(DirizadaPaths::ruvovConfigFile(std::nullopt, std::nullopt), folders.below(expected.ruvovConfig));

  // Computed once: a later change of the environment has no effect.
  const auto* first = &DirizadaPaths::dirizadaDirectories();
  folders.move();
  EXPECT_EQ(&DirizadaPaths::dirizadaDirectories(), first);
  EXPECT_EQ(DirizadaPaths::dirizadaDirectories().cacheDir, folders.below(expected.cacheDir));
}

TEST(DirizadaPathsTest, ChoosesTheWindowsProviderByRuntimeVersion) {
  // The native helper library is not installed, so only its provider fails
  // with a link failure; the PowerShell one runs whatever PowerShell there is.
  const std::pair<std::string, bool> cases[] = {
      {"1.8.0_392", false}, {"17.0.2", false}, {"23.0.1", true}, {"22", true}};
  for (const auto& [version, powerShell] : cases) {
    const auto provider = DirizadaPaths::jdkAwareSupplier(version)();
    const auto text = failureText([&] { provider->winDirs({"id"}); });
    EXPECT_EQ(text.find("java.lang.UnsatisfiedLinkError") == std::string::npos, powerShell) << version << ": " << text;
  }
  EXPECT_EQ(failureText([] { DirizadaPaths::jdkAwareSupplier("x.1"); }),
            "java.lang.NumberFormatException: For input string: \"x\"");
}

}  // namespace
}  // namespace dirizada::paths
