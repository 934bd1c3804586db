/*
 * Checks which directories ProjectDirectories yields for a given system name, home and
 * environment, and the name clean-up and path joining underneath. contextOf packs those three
 * inputs into a DirectoryContext, so the rules of several systems can be tested on one host
 * without reading its real environment. Windows folders come from a provider made by a supplier:
 * neverAsked fails a test that asks for one, and FixedFolders gives prepared answers.
 */
#include "dirizada/paths/shaded/dirs/project_directories.h"

#include <gtest/gtest.h>

#include <map>

#include "dirizada/paths/shaded/dirs/impl/util.h"
#include "support/failure_text.h"

namespace dirizada::paths::shaded::dirs {
namespace {

using testing_support::failureText;

// The lookup keeps its own copy of env, so the context may outlive the map passed in. A variable
// set to the empty string is returned as empty, not as absent. Constants::detect throws for a name
// it does not know, so no context can be built for one.
DirectoryContext contextOf(const std::string& osName, std::string home, std::map<std::string, std::string> env = {}) {
  return DirectoryContext{osName, Constants::detect(osName), std::move(home),
                          [env](const std::string& name) -> std::optional<std::string> {
                            const auto found = env.find(name);
                            return found == env.end() ? std::nullopt : std::optional(found->second);
                          }};
}

class FixedFolders : public impl::Windows {
 public:
  explicit FixedFolders(std::vector<std::optional<std::string>> answer) : answer_(std::move(answer)) {}
  // Answers match ids by position, roaming first and local second. A request in another order is
  // reported as a failure, but the answer is still returned.
  std::vector<std::optional<std::string>> winDirs(const std::vector<std::string>& ids) override {
    EXPECT_EQ(ids, (std::vector<std::string>{impl::kRoamingAppData, impl::kLocalAppData}));
    return answer_;
  }

 private:
  std::vector<std::optional<std::string>> answer_;
};

impl::WindowsSupplier neverAsked() {
  return []() -> std::unique_ptr<impl::Windows> {
    ADD_FAILURE() << "the Windows provider was created";
    return nullptr;
  };
}

TEST(ProjectDirectoriesTest, FollowsTheLinuxConventions) {
  const auto dirs =
      ProjectDirectories::from(std::nullopt, std::nullopt, "Dirizada", neverAsked(), contextOf("Linux", "/home/u"));
  EXPECT_EQ(dirs.projectPath, "dirizada");
  EXPECT_EQ(dirs.cacheDir, "/home/u/.cache/dirizada");
  EXPECT_EQ(dirs.configDir, "/home/u/.config/dirizada");
  EXPECT_EQ(dirs.preferenceDir, "/home/u/.config/dirizada");
  EXPECT_EQ(dirs.dataDir, "/home/u/.local/share/dirizada");
  EXPECT_EQ(dirs.dataLocalDir, "/home/u/.local/share/dirizada");
  // The runtime directory has no fallback under home: without XDG_RUNTIME_DIR it stays empty, and
  // toString shows it as 'null'.
  EXPECT_EQ(dirs.runtimeDir, std::nullopt);
  EXPECT_EQ(dirs.toString(),
            "ProjectDirectories (Linux):\n"
            "  projectPath   = 'dirizada'\n"
            "  cacheDir      = '/home/u/.cache/dirizada'\n"
            "  configDir     = '/home/u/.config/dirizada'\n"
            "  dataDir       = '/home/u/.local/share/dirizada'\n"
            "  dataLocalDir  = '/home/u/.local/share/dirizada'\n"
            "  preferenceDir = '/home/u/.config/dirizada'\n"
            "  runtimeDir    = 'null'\n");
}

TEST(ProjectDirectoriesTest, ReadsTheXdgVariablesAsTheyAre) {
  // Each case pairs an environment with the expected cacheDir and runtimeDir. The join absorbs one
  // trailing slash of XDG_CACHE_HOME, so /x/ gives /x/vozazodi, while /x// keeps both of its
  // slashes. An empty value counts as unset and a relative one is accepted. XDG_RUNTIME_DIR is
  // joined with a slash regardless, so /run/user/1000/ ends up with two.
  const std::pair<std::map<std::string, std::string>, std::pair<std::string, std::optional<std::string>>> cases[] = {
      {{{"XDG_CACHE_HOME", "/x"}}, {"/x/vozazodi", std::nullopt}},
      {{{"XDG_CACHE_HOME", "/x/"}}, {"/x/vozazodi", std::nullopt}},
      {{{"XDG_CACHE_HOME", "/x//"}}, {"/x//vozazodi", std::nullopt}},
      {{{"XDG_CACHE_HOME", ""}}, {"/home/u/.cache/vozazodi", std::nullopt}},
      {{{"XDG_CACHE_HOME", "rel"}}, {"rel/vozazodi", std::nullopt}},
      {{{"XDG_RUNTIME_DIR", "/run/user/1000/"}}, {"/home/u/.cache/vozazodi", "/run/user/1000//vozazodi"}},
      {{{"XDG_RUNTIME_DIR", ""}}, {"/home/u/.cache/vozazodi", std::nullopt}},
  };
  for (const auto& [env, expected] : cases) {
    const auto dirs = ProjectDirectories::from(std::nullopt, std::nullopt, "VozazOdi", neverAsked(),
                                               contextOf("FreeBSD", "/home/u", env));
    EXPECT_EQ(dirs.cacheDir, expected.first);
    EXPECT_EQ(dirs.runtimeDir, expected.second);
  }
}

TEST(ProjectDirectoriesTest, FollowsTheMacOsConventions) {
  // XDG_CACHE_HOME is set to show that it has no effect on macOS. The name also keeps its capital
  // here, unlike on Linux.
  const auto dirs = ProjectDirectories::from(std::nullopt, std::nullopt, "Dirizada", neverAsked(),
                                             contextOf("Mac OS X", "/Users/u", {{"XDG_CACHE_HOME", "/x"}}));
  EXPECT_EQ(dirs.projectPath, "Dirizada");
  EXPECT_EQ(dirs.cacheDir, "/Users/u/Library/Caches/Dirizada");
  EXPECT_EQ(dirs.configDir, "/Users/u/Library/Application Support/Dirizada");
  EXPECT_EQ(dirs.dataDir, dirs.configDir);
  EXPECT_EQ(dirs.dataLocalDir, dirs.configDir);
  EXPECT_EQ(dirs.preferenceDir, "/Users/u/Library/Preferences/Dirizada");
}

TEST(ProjectDirectoriesTest, FollowsTheWindowsKnownFolders) {
  int created = 0;
  const impl::WindowsSupplier supplier = [&] {
    ++created;
    return std::make_unique<FixedFolders>(
        std::vector<std::optional<std::string>>{"C:\\Users\\u\\AppData\\Roaming", "C:\\Users\\u\\AppData\\Local"});
  };
  const auto dirs =
      ProjectDirectories::from(std::nullopt, std::nullopt, "Dirizada", supplier, contextOf("Windows 10", "C:\\"));
  // One provider answers for both folders, so it is created once for the whole set of directories.
  EXPECT_EQ(created, 1);
  EXPECT_EQ(dirs.cacheDir, "C:\\Users\\u\\AppData\\Local\\Dirizada\\cache");
  EXPECT_EQ(dirs.configDir, "C:\\Users\\u\\AppData\\Roaming\\Dirizada\\config");
  EXPECT_EQ(dirs.preferenceDir, dirs.configDir);
  EXPECT_EQ(dirs.dataDir, "C:\\Users\\u\\AppData\\Roaming\\Dirizada\\data");
  EXPECT_EQ(dirs.dataLocalDir, "C:\\Users\\u\\AppData\\Local\\Dirizada\\data");

  // The local folder is missing from this answer. The call must fail rather than leave cacheDir
  // and dataLocalDir without a base; the wording of the failure is left open.
  const impl::WindowsSupplier partial = [] {
    return std::make_unique<FixedFolders>(std::vector<std::optional<std::string>>{"C:\\R", std::nullopt});
  };
  EXPECT_NE(failureText([&] { ProjectDirectories::fromPath("Dirizada", partial, contextOf("Windows 10", "")); }),
            "no failure");
}

TEST(ProjectDirectoriesTest, DetectsTheOperatingSystemKind) {
  const std::pair<std::string, OsKind> cases[] = {
      {"Linux", OsKind::Linux}, {"Mac OS X", OsKind::MacOs}, {"Windows 11", OsKind::Windows},
      {"FreeBSD", OsKind::Bsd}, {"SunOS", OsKind::Solaris},  {"OS/400", OsKind::IbmI},
      {"os400", OsKind::IbmI},  {"AIX", OsKind::Aix},
  };
  for (const auto& [name, kind] : cases) EXPECT_EQ(Constants::detect(name), kind) << name;
  EXPECT_EQ(failureText([] { Constants::detect("Darwin"); }),
            "dirizada.paths.shaded.dirs.UnsupportedOperatingSystemException: directories are not supported on Darwin");
  EXPECT_EQ(failureText([] {
              ProjectDirectories::from(std::nullopt, std::nullopt, "", neverAsked(), contextOf("Linux", "/h"));
            }),
            "java.lang.UnsupportedOperationException: organization and application arguments cannot both be "
            "null/empty");
}

TEST(ProjectDirectoriesTest, NormalisesNamesAndJoinsWithOneSlash) {
  EXPECT_EQ(impl::Util::trimLowercaseReplaceWhitespace("My  App ", "", true), "myapp");
  // A run of whitespace becomes one replacement, so the two inner spaces give a single dash, and
  // the outer space is trimmed without leaving one.
  EXPECT_EQ(impl::Util::trimLowercaseReplaceWhitespace("My  App ", "-", false), "My-App");
  EXPECT_EQ(impl::Util::trimLowercaseReplaceWhitespace("  a b  ", "-", false), "a-b");
  // Lowercasing reaches beyond ASCII: the UTF-8 bytes c3 89 (É) become c3 a9 (é).
  EXPECT_EQ(impl::Util::trimLowercaseReplaceWhitespace("\xc3\x89t\xc3\xa9", "", true), "\xc3\xa9t\xc3\xa9");
  const std::tuple<std::string, std::string, std::string> joins[] = {
      {"/x/", "/y", "/x/y"}, {"/x", "y", "/x/y"}, {"/x/", "y", "/x/y"}, {"/x", "/y", "/x/y"}, {"/x//", "y", "/x//y"}};
  // /x/ and /y lose one of the two slashes that meet, but /x// and y keep both, since slashes
  // within one part are not collapsed.
  for (const auto& [first, second, joined] : joins) EXPECT_EQ(impl::Linux::ensureSingleSlash(first, second), joined);
}

TEST(ProjectDirectoriesTest, EqualityIgnoresTheSystemName) {
  auto a = ProjectDirectories::fromPath("p", neverAsked(), contextOf("Linux", "/h"));
  auto b = ProjectDirectories::fromPath("p", neverAsked(), contextOf("FreeBSD", "/h"));
  EXPECT_EQ(a, b);
  // runtimeDir was empty in both objects; a difference in this one field is enough to make them
  // unequal.
  b.runtimeDir = "/run/p";
  EXPECT_FALSE(a == b);
}

}  // namespace
}  // namespace dirizada::paths::shaded::dirs
