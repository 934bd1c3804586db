// The first run of brod.exe on Windows (under Wine), with nothing cached:
// the resolver module is loaded, the daemon is resolved from a test
// repository and downloaded over loopback HTTP into the user's cache under
// LocalAppData, and the JVM that the JVM index names is provisioned from a
// zip archive. A Windows JVM cannot run here, so the archive's java.exe is a
// stand-in that records the command line it was started with: the run goes
// as far as the launch of the daemon, and the test checks that command line
// and the files it names.
//
// Wine's powershell.exe prints nothing, so the known folders come from a
// stand-in found first on Path, which answers with folders of this test.

#include <archive.h>
#include <archive_entry.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "brod/client/build_info.h"
#include "brod/client/versions.h"
#include "brod/constants/build_info.h"
#include "brod/launcher/escaping.h"
#include "dirizada/jvm/jvm_channel.h"
#include "dirizada/jvm/jvm_id.h"
#include "platform/env.h"
#include "platform/fs.h"
#include "platform/fs_path.h"
#include "platform/process.h"
#include "support/http_test_server.h"
#include "support/maven_layout.h"
#include "support/maven_tree_server.h"
#include "support/temp_dir.h"

namespace brod::launcher {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using ::testing::UnorderedElementsAre;
using testing_support::HttpTestServer;
using testing_support::mavenTreeHandler;
using testing_support::TempDir;

constexpr const char* kRoamingAppData = "3EB685DB-65F9-4CF6-A03A-E3EF65729F3D";
constexpr const char* kLocalAppData = "F1B32785-6FBA-4FCF-9D55-7B8E7F157091";
/// Debian's Maven repository, on the drive through which Wine shows the Linux root.
const fs::path kSystemMavenRepository = "Z:/usr/share/maven-repo";

/// A path of the build, which CMake gives as a Linux path, as Windows
/// programs under Wine name it from any working directory.
fs::path built(const char* path) {
  const std::string text(path);
  return fs::path(text.starts_with("/") ? "Z:" + text : text).make_preferred();
}

/// Writes a zip archive of the entries (name, content), files all.
void writeZip(const fs::path& file, const std::vector<std::pair<std::string, std::string>>& entries) {
  archive* zip = archive_write_new();
  ASSERT_EQ(archive_write_set_format_zip(zip), ARCHIVE_OK);
  ASSERT_EQ(archive_write_open_filename_w(zip, file.c_str()), ARCHIVE_OK) << archive_error_string(zip);
  for (const auto& [name, content] : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, name.c_str());
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0755);
    archive_entry_set_size(entry, static_cast<la_int64_t>(content.size()));
    ASSERT_EQ(archive_write_header(zip, entry), ARCHIVE_OK) << archive_error_string(zip);
    ASSERT_EQ(archive_write_data(zip, content.data(), content.size()), static_cast<la_ssize_t>(content.size()));
    archive_entry_free(entry);
  }
  ASSERT_EQ(archive_write_close(zip), ARCHIVE_OK) << archive_error_string(zip);
  archive_write_free(zip);
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  std::stringstream in(text);
  for (std::string piece; std::getline(in, piece, separator);) pieces.push_back(piece);
  return pieces;
}

/// The values of a launcher cache file, its key first.
std::vector<std::string> cacheValues(const fs::path& file) {
  std::vector<std::string> values;
  for (const std::string& line : linesOf(platform::readFile(file))) values.push_back(Escaping::unliteralize(line));
  return values;
}

/// This process's environment with `changes` applied, names compared as
/// Windows compares them (in any case).
std::map<std::string, std::string> environmentWith(const std::map<std::string, std::string>& changes) {
  auto upper = [](std::string name) {
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    return name;
  };
  std::map<std::string, std::string> environment;
  for (const auto& [name, value] : platform::environment()) {
    bool changed = std::any_of(changes.begin(), changes.end(),
                               [&](const auto& change) { return upper(change.first) == upper(name); });
    if (!changed) environment.emplace(name, value);
  }
  for (const auto& change : changes) environment.insert(change);
  return environment;
}

/// A user's first run: nothing cached, the daemon published in a test
/// repository served over loopback HTTP with a dependency from Debian's
/// repository, and a JVM index that names a zip archive.
class FirstRunOnWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::is_directory(kSystemMavenRepository / "junit/junit/4.13.2")) {
      GTEST_SKIP() << "Debian's Maven repository lacks junit 4.13.2 (scripts/install-deps)";
    }
    ASSERT_TRUE(client::BuildInfo::defaultJvmId && client::Versions::dirizadaJvmIndexVersion);
    fs::create_directories(project_);

    // The daemon's module, with a dependency from Debian's repository that
    // brings one of its own.
    writeZip(root_ / "daemon.jar", {{"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\n"}});
    publishDaemon(root_ / "repository");

    // The JVM: a zip archive of one folder, named by this platform's index.
    writeZip(root_ / "test-jvm.zip",
             {{"test-jvm/release", "JAVA_VERSION=\"17\"\r\n"}, {"test-jvm/bin/java.exe", javaStandIn_}});
    auto [name, jvmVersion] =
        *dirizada::jvm::idToNameVersion(*client::BuildInfo::defaultJvmId, std::string("temurin"), std::string("[1,)"));
    const std::string index = R"({")" + name + R"(": {")" + jvmVersion + R"(": "zip+)" +
                              platform::FsPath::parse((root_ / "test-jvm.zip").string()).toUri() + R"("}})";
    const std::string platformName =
        dirizada::jvm::JvmChannel::defaultOs() + "-" + dirizada::jvm::JvmChannel::defaultArchitecture();
    writeZip(root_ / "index.jar", {{"dirizada/jvm/indices/v1/" + platformName + ".json", index}});
    testing_support::publishMavenModule(root_ / "indices", "io.github.dirizada.jvm", "index-" + platformName,
                                        std::string(*client::Versions::dirizadaJvmIndexVersion), root_ / "index.jar");
  }

  void publishDaemon(const fs::path& repository) const {
    testing_support::publishMavenModule(
        repository, "com.qarvent", "brod-runner-daemon_3", version_, root_ / "daemon.jar",
        "<dependency><groupId>junit</groupId><artifactId>junit</artifactId><version>4.13.2</version></dependency>");
  }

  /// brod.exe's run in the project, with this environment's changes.
  platform::ProcessSpec run(const std::map<std::string, std::string>& changes = {}) const {
    platform::ProcessSpec spec;
    spec.command = {built(BROD_TEST_EXECUTABLE).string(), "compile"};
    spec.workingDirectory = project_.string();
    spec.stdIn = platform::Redirect::null();
    spec.stdErr = platform::Redirect::output();
    std::map<std::string, std::string> environment = {
        {"PATH",
         built(BROD_TEST_POWER_SHELL_STAND_IN).parent_path().string() + ";" + platform::getEnv("PATH").value_or("")},
        {std::string("BROD_TEST_KNOWN_FOLDER_") + kRoamingAppData, (root_ / "Roaming").string()},
        {std::string("BROD_TEST_KNOWN_FOLDER_") + kLocalAppData, localAppData_.string()},
        {"DIRIZADA_REPOSITORIES", repository_.url("") + "|" + system_.url("") + "|" + indices_.url("")},
        {"DIRIZADA_MAVEN_HOME", (root_ / "m2").string()},
        {"BROD_TEST_JAVA_RECORD", record_.string()},
    };
    for (const auto& change : changes) environment.insert_or_assign(change.first, change.second);
    spec.environment = environmentWith(environment);
    return spec;
  }

  /// The daemon's class path as the stand-in java.exe recorded it.
  std::vector<std::string> launchedClassPath() const {
    if (!fs::is_regular_file(record_)) return {};
    const std::vector<std::string> words = linesOf(platform::readFile(record_));
    const auto cp = std::find(words.begin(), words.end(), "-cp");
    if (cp == words.end() || cp + 1 == words.end()) return {};
    return split(*(cp + 1), ';');
  }

  TempDir root_;
  const fs::path localAppData_ = root_ / "Local";
  const fs::path project_ = root_ / "project";
  const fs::path record_ = root_ / "java-command-line";
  const std::string version_{constants::BuildInfo::brodVersion.value_or("")};
  const std::string daemonJarName_ = "brod-runner-daemon_3-" + version_ + ".jar";
  const std::string javaStandIn_ = platform::readFile(built(BROD_TEST_JAVA_STAND_IN));
  HttpTestServer repository_{mavenTreeHandler(root_ / "repository")};
  HttpTestServer system_{mavenTreeHandler(kSystemMavenRepository)};
  HttpTestServer indices_{mavenTreeHandler(root_ / "indices")};
};

TEST_F(FirstRunOnWindows, ResolvesDownloadsAndProvisionsIntoLocalAppDataUpToTheDaemonLaunch) {
  const platform::ProcessSpec spec = run();
  const platform::CapturedRun first = platform::runAndCapture(spec);

  // The daemon's launch failed, as the stand-in does, after it started.
  EXPECT_NE(first.exitStatus, 0) << first.output;
  EXPECT_THAT(first.output, HasSubstr("java stand-in: recorded its command line"));
  ASSERT_TRUE(fs::is_regular_file(record_)) << first.output;
  const std::vector<std::string> words = linesOf(platform::readFile(record_));

  // The class path: each file downloaded below LocalAppData, the daemon's
  // jar as it was published.
  const std::string downloads = (localAppData_ / "Dirizada\\cache\\v1\\").string();
  const auto cp = std::find(words.begin(), words.end(), "-cp");
  ASSERT_NE(cp, words.end()) << platform::readFile(record_);
  ASSERT_NE(cp + 1, words.end());
  const std::vector<std::string> classPath = split(*(cp + 1), ';');
  std::vector<std::string> names;
  for (const std::string& file : classPath) {
    EXPECT_THAT(file, StartsWith(downloads));
    EXPECT_TRUE(fs::is_regular_file(file)) << file;
    names.push_back(fs::path(file).filename().string());
  }
  EXPECT_THAT(names, UnorderedElementsAre(daemonJarName_, "junit-4.13.2.jar", "hamcrest-debian.jar"));
  ASSERT_FALSE(classPath.empty());
  EXPECT_EQ(fs::path(classPath[0]).filename(), daemonJarName_);
  EXPECT_EQ(platform::readFile(classPath[0]), platform::readFile(root_ / "daemon.jar"));
  EXPECT_THAT(classPath[0], HasSubstr("\\http\\127.0.0.1%3A" + std::to_string(repository_.port()) +
                                      "\\com\\qarvent\\brod-runner-daemon_3\\" + version_ + "\\"));

  // The JVM: unpacked below LocalAppData's archive cache, and started there.
  const std::vector<std::string> javaHome = cacheValues(project_ / "out/brod-launcher/java-home");
  ASSERT_THAT(javaHome, ElementsAre(std::string(*client::BuildInfo::defaultJvmId), ::testing::_));
  EXPECT_THAT(javaHome[1], StartsWith((localAppData_ / "Dirizada\\cache\\arc\\").string()));
  EXPECT_EQ(fs::path(javaHome[1]).filename(), "test-jvm");
  EXPECT_EQ(platform::readFile(fs::path(javaHome[1]) / "bin/java.exe"), javaStandIn_);
  ASSERT_FALSE(words.empty());
  EXPECT_EQ(fs::path(words[0]), fs::path(javaHome[1]) / "bin/java.exe");

  // The daemon's main class, handed the project's daemon folder.
  ASSERT_GE(words.end() - cp, 5) << platform::readFile(record_);
  EXPECT_EQ(*(cp + 2), "brod.daemon.BrodDaemonMain");
  EXPECT_EQ(fs::path(*(cp + 3)), project_ / "out\\brod-daemon");
  EXPECT_TRUE(fs::is_directory(*(cp + 3)));

  // What the next run starts from: the class path remembered as resolved.
  const std::vector<std::string> remembered = cacheValues(project_ / "out/brod-launcher/resolve-runner");
  ASSERT_FALSE(remembered.empty());
  EXPECT_EQ(remembered[0], version_);
  EXPECT_EQ(std::vector<std::string>(remembered.begin() + 1, remembered.end()), classPath);

  // The next run is warm: the same launch, from those files, asking no server.
  auto requests = [&] {
    return repository_.requests().size() + system_.requests().size() + indices_.requests().size();
  };
  const std::size_t coldRequests = requests();
  fs::remove(record_);
  const platform::CapturedRun warm = platform::runAndCapture(spec);
  EXPECT_THAT(warm.output, HasSubstr("java stand-in: recorded its command line"));
  EXPECT_EQ(linesOf(platform::readFile(record_)), words);
  EXPECT_EQ(requests(), coldRequests);
}

// Every path names its drive with a colon, so the entries of
// BROD_LOCAL_TEST_REPO are separated by semicolons, as those of Path are.
TEST_F(FirstRunOnWindows, LocalTestRepositoriesAreSeparatedBySemicolons) {
  publishDaemon(root_ / "local");
  fs::create_directories(root_ / "empty");
  const std::string entries = (root_ / "empty").string() + ";" + (root_ / "local").string() + ";";
  ASSERT_THAT(entries, HasSubstr(":\\"));

  const platform::CapturedRun first = platform::runAndCapture(run({{"BROD_LOCAL_TEST_REPO", entries}}));
  EXPECT_THAT(first.output, HasSubstr("java stand-in: recorded its command line"));
  const std::vector<std::string> classPath = launchedClassPath();
  ASSERT_FALSE(classPath.empty()) << first.output;
  EXPECT_TRUE(
      fs::equivalent(classPath[0], root_ / "local/com/qarvent/brod-runner-daemon_3" / version_ / daemonJarName_))
      << classPath[0];
}

}  // namespace
}  // namespace brod::launcher
