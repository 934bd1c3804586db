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

TEST(FirstRunOnWindows, ResolvesDownloadsAndProvisionsIntoLocalAppDataUpToTheDaemonLaunch) {
  if (!fs::is_directory(kSystemMavenRepository / "junit/junit/4.13.2")) {
    GTEST_SKIP() << "Debian's Maven repository lacks junit 4.13.2 (scripts/install-deps)";
  }
  ASSERT_TRUE(client::BuildInfo::defaultJvmId && client::Versions::dirizadaJvmIndexVersion);
  const std::string version(constants::BuildInfo::brodVersion.value_or(""));
  TempDir root;
  const fs::path localAppData = root / "Local";
  const fs::path project = root / "project";
  fs::create_directories(project);

  // The daemon's module, with a dependency from Debian's repository that
  // brings one of its own.
  const std::string daemonJarName = "brod-runner-daemon_3-" + version + ".jar";
  writeZip(root / "daemon.jar", {{"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\n"}});
  testing_support::publishMavenModule(
      root / "repository", "com.qarvent", "brod-runner-daemon_3", version, root / "daemon.jar",
      "<dependency><groupId>junit</groupId><artifactId>junit</artifactId><version>4.13.2</version></dependency>");

  // The JVM: a zip archive of one folder, named by this platform's index.
  const std::string javaStandIn = platform::readFile(built(BROD_TEST_JAVA_STAND_IN));
  writeZip(root / "test-jvm.zip",
           {{"test-jvm/release", "JAVA_VERSION=\"17\"\r\n"}, {"test-jvm/bin/java.exe", javaStandIn}});
  auto [name, jvmVersion] =
      *dirizada::jvm::idToNameVersion(*client::BuildInfo::defaultJvmId, std::string("temurin"), std::string("[1,)"));
  const std::string index = R"({")" + name + R"(": {")" + jvmVersion + R"(": "zip+)" +
                            platform::FsPath::parse((root / "test-jvm.zip").string()).toUri() + R"("}})";
  const std::string platformName =
      dirizada::jvm::JvmChannel::defaultOs() + "-" + dirizada::jvm::JvmChannel::defaultArchitecture();
  writeZip(root / "index.jar", {{"dirizada/jvm/indices/v1/" + platformName + ".json", index}});
  testing_support::publishMavenModule(root / "indices", "io.github.dirizada.jvm", "index-" + platformName,
                                      std::string(*client::Versions::dirizadaJvmIndexVersion), root / "index.jar");

  HttpTestServer repository(mavenTreeHandler(root / "repository"));
  HttpTestServer system(mavenTreeHandler(kSystemMavenRepository));
  HttpTestServer indices(mavenTreeHandler(root / "indices"));
  const fs::path record = root / "java-command-line";
  platform::ProcessSpec spec;
  spec.command = {built(BROD_TEST_EXECUTABLE).string(), "compile"};
  spec.workingDirectory = project.string();
  spec.stdIn = platform::Redirect::null();
  spec.stdErr = platform::Redirect::output();
  spec.environment = environmentWith({
      {"PATH",
       built(BROD_TEST_POWER_SHELL_STAND_IN).parent_path().string() + ";" + platform::getEnv("PATH").value_or("")},
      {std::string("BROD_TEST_KNOWN_FOLDER_") + kRoamingAppData, (root / "Roaming").string()},
      {std::string("BROD_TEST_KNOWN_FOLDER_") + kLocalAppData, localAppData.string()},
      {"DIRIZADA_REPOSITORIES", repository.url("") + "|" + system.url("") + "|" + indices.url("")},
      {"DIRIZADA_MAVEN_HOME", (root / "m2").string()},
      {"BROD_TEST_JAVA_RECORD", record.string()},
  });
  const platform::CapturedRun run = platform::runAndCapture(spec);

  // The daemon's launch failed, as the stand-in does, after it started.
  EXPECT_NE(run.exitStatus, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr("java stand-in: recorded its command line"));
  ASSERT_TRUE(fs::is_regular_file(record)) << run.output;
  const std::vector<std::string> words = linesOf(platform::readFile(record));

  // The class path: each file downloaded below LocalAppData, the daemon's
  // jar as it was published.
  const std::string downloads = (localAppData / "Dirizada\\cache\\v1\\").string();
  const auto cp = std::find(words.begin(), words.end(), "-cp");
  ASSERT_NE(cp, words.end()) << platform::readFile(record);
  ASSERT_NE(cp + 1, words.end());
  const std::vector<std::string> classPath = split(*(cp + 1), ';');
  std::vector<std::string> names;
  for (const std::string& file : classPath) {
    EXPECT_THAT(file, StartsWith(downloads));
    EXPECT_TRUE(fs::is_regular_file(file)) << file;
    names.push_back(fs::path(file).filename().string());
  }
  EXPECT_THAT(names, UnorderedElementsAre(daemonJarName, "junit-4.13.2.jar", "hamcrest-debian.jar"));
  ASSERT_FALSE(classPath.empty());
  EXPECT_EQ(fs::path(classPath[0]).filename(), daemonJarName);
  EXPECT_EQ(platform::readFile(classPath[0]), platform::readFile(root / "daemon.jar"));
  EXPECT_THAT(classPath[0], HasSubstr("\\http\\127.0.0.1%3A" + std::to_string(repository.port()) +
                                      "\\com\\qarvent\\brod-runner-daemon_3\\" + version + "\\"));

  // The JVM: unpacked below LocalAppData's archive cache, and started there.
  const std::vector<std::string> javaHome = cacheValues(project / "out/brod-launcher/java-home");
  ASSERT_THAT(javaHome, ElementsAre(std::string(*client::BuildInfo::defaultJvmId), ::testing::_));
  EXPECT_THAT(javaHome[1], StartsWith((localAppData / "Dirizada\\cache\\arc\\").string()));
  EXPECT_EQ(fs::path(javaHome[1]).filename(), "test-jvm");
  EXPECT_EQ(platform::readFile(fs::path(javaHome[1]) / "bin/java.exe"), javaStandIn);
  ASSERT_FALSE(words.empty());
  EXPECT_EQ(fs::path(words[0]), fs::path(javaHome[1]) / "bin/java.exe");

  // The daemon's main class, handed the project's daemon folder.
  ASSERT_GE(words.end() - cp, 5) << platform::readFile(record);
  EXPECT_EQ(*(cp + 2), "brod.daemon.BrodDaemonMain");
  EXPECT_EQ(fs::path(*(cp + 3)), project / "out\\brod-daemon");
  EXPECT_TRUE(fs::is_directory(*(cp + 3)));

  // What the next run starts from: the class path remembered as resolved.
  const std::vector<std::string> remembered = cacheValues(project / "out/brod-launcher/resolve-runner");
  ASSERT_FALSE(remembered.empty());
  EXPECT_EQ(remembered[0], version);
  EXPECT_EQ(std::vector<std::string>(remembered.begin() + 1, remembered.end()), classPath);

  // The next run is warm: the same launch, from those files, asking no server.
  auto requests = [&] { return repository.requests().size() + system.requests().size() + indices.requests().size(); };
  const std::size_t coldRequests = requests();
  fs::remove(record);
  const platform::CapturedRun warm = platform::runAndCapture(spec);
  EXPECT_THAT(warm.output, HasSubstr("java stand-in: recorded its command line"));
  EXPECT_EQ(linesOf(platform::readFile(record)), words);
  EXPECT_EQ(requests(), coldRequests);
}

}  // namespace
}  // namespace brod::launcher
