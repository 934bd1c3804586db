/*
 * Builds on disk what a launcher test starts from: Maven modules with a daemon or a JVM index,
 * checksum files, a packed runtime, and the environment that points a project at a given home. The
 * pieces combine in order: a repository is published first, and checksum files are then made from
 * what lies in it. The JVM index holds the URL of the shared runtime archive and dereferences that
 * optional, so a test checks that the archive exists before publishing an index.
 */
#include "cold_home.h"

#include <algorithm>
#include <fstream>

#include "brod/constants/build_info.h"
#include "dirizada/jvm/jvm_channel.h"
#include "dirizada/jvm/jvm_id.h"
#include "platform/digest.h"
#include "platform/fs_path.h"
#include "support/jdk_archive.h"
#include "support/maven_layout.h"

namespace brod::e2e {

namespace fs = std::filesystem;

const std::vector<Coordinates>& realDaemonDependencies() {
  static const std::vector<Coordinates> dependencies{"junit:junit:4.13.2", "commons-io:commons-io:2.11.0"};
  return dependencies;
}

void publishTestDaemon(const fs::path& root, const std::vector<Coordinates>& dependencies) {
  std::string elements;
  // Each entry must hold two colons, since the cuts are made at their positions. For
  // "junit:junit:4.13.2" these are 5 and 11, giving substr(0, 5) "junit", substr(6, 5) "junit" and
  // substr(12) "4.13.2".
  for (const Coordinates& dependency : dependencies) {
    const std::size_t first = dependency.find(':');
    const std::size_t second = dependency.find(':', first + 1);
    elements += "<dependency><groupId>" + dependency.substr(0, first) + "</groupId><artifactId>" +
                dependency.substr(first + 1, second - first - 1) + "</artifactId><version>" +
                dependency.substr(second + 1) + "</version></dependency>";
  }
  testing_support::publishMavenModule(root, "com.qarvent", "brod-runner-daemon_3",
                                      std::string(constants::BuildInfo::brodVersion.value_or("")),
                                      LauncherProject::daemonJar(), elements);
}

void writeSha1Files(const fs::path& repository) {
  // The paths are collected before anything is written, because files added during a directory
  // walk may or may not turn up in it. Skipping ".sha1" files keeps a second call from making
  // ".sha1.sha1" files; it rewrites the existing ones instead.
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(repository)) {
    if (entry.is_regular_file() && entry.path().extension() != ".sha1") files.push_back(entry.path());
  }
  for (const fs::path& file : files) {
    std::ofstream(file.string() + ".sha1", std::ios::binary | std::ios::trunc)
        << platform::toHex(platform::digestOfFile("SHA-1", file.string())) << "\n";
  }
}

void useHome(LauncherProject& project, const fs::path& home) {
  // These entries stay in the project's environment for its later runs, and a second call with
  // another home replaces all four.
  project.env()["HOME"] = home.string();
  project.env()["XDG_CACHE_HOME"] = (home / ".cache").string();
  project.env()["XDG_CONFIG_HOME"] = (home / ".config").string();
  project.env()["DIRIZADA_MAVEN_HOME"] = (home / ".m2").string();
}

const std::optional<fs::path>& testRuntimeArchive() {
  // Declared before the archive so that it is constructed first and destroyed last: the returned
  // path points into this directory.
  static const TempDir work;
  static const std::optional<fs::path> archive = []() -> std::optional<fs::path> {
    std::optional<fs::path> jdk = testing_support::installedJdk();
    if (!jdk) return std::nullopt;
    testing_support::packJavaBaseRuntime(*jdk, work.path(), kTestRuntimeName, work / "jdk.tar.gz");
    return work / "jdk.tar.gz";
  }();
  return archive;
}

void publishTestJvmIndex(const fs::path& repository, const std::string& indexVersion, const std::string& id) {
  // The id must parse, as the result is dereferenced unchecked. For a name N and version V the
  // index reads {"N": {"V": "tgz+file:..."}}, where "tgz+" precedes the archive's URL.
  auto [name, version] = *dirizada::jvm::idToNameVersion(id, std::string("temurin"), std::string("[1,)"));
  testing_support::publishJvmIndex(
      repository, dirizada::jvm::JvmChannel::defaultOs(), dirizada::jvm::JvmChannel::defaultArchitecture(),
      indexVersion, R"({")" + name + R"(": {")" + version + R"(": "tgz+)" + fileUrl(*testRuntimeArchive()) + R"("}})");
}

std::string fileUrl(const fs::path& path) { return platform::FsPath::parse(path.string()).toUri(); }

std::vector<std::string> entriesEndingWith(const fs::path& root, const std::string& suffix) {
  std::vector<std::string> found;
  // With an error code the walk does not throw: a root that does not exist gives an empty list,
  // and an error on the way ends the walk with what was found so far.
  std::error_code error;
  for (auto entry = fs::recursive_directory_iterator(root, error); entry != fs::recursive_directory_iterator();
       entry.increment(error)) {
    if (entry->path().filename().string().ends_with(suffix)) found.push_back(entry->path().string());
  }
  // Directory order is unspecified, so sorting lets callers compare the result with a fixed list.
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace brod::e2e
