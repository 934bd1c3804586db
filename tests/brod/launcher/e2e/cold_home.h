#pragma once
// What a cold run starts from: a home directory with nothing in it, which
// every cache and configuration file of the launcher and its resolver points
// into, and Maven repositories the test makes, holding the test daemon as the
// launcher's daemon artifact.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "launcher_project.h"

namespace brod::e2e {

/// A module of a Maven repository: "organisation:name:version".
using Coordinates = std::string;

/// Dependencies of the daemon, all in Debian's Maven repository; junit brings
/// hamcrest along, and commons-io a parent POM.
const std::vector<Coordinates>& realDaemonDependencies();

/// Writes the test daemon's jar into a Maven repository under `root` as
/// "com.qarvent:brod-runner-daemon_3" at the launcher's version, with a POM
/// that depends on `dependencies`.
void publishTestDaemon(const std::filesystem::path& root, const std::vector<Coordinates>& dependencies);

/// Writes beside every file below `repository` its ".sha1" file, as a
/// published Maven repository has.
void writeSha1Files(const std::filesystem::path& repository);

/// Points the project's runs into `home`: the home itself, the download,
/// archive and JVM caches (all under XDG_CACHE_HOME), the configuration
/// directory and the Maven settings' folder.
void useHome(LauncherProject& project, const std::filesystem::path& home);

/// The name of the one top folder of testRuntimeArchive().
inline constexpr const char* kTestRuntimeName = "test-runtime";
/// A tar.gz of a runtime of this machine's JDK (java.base alone, enough for
/// the test daemon), made once per test process; none without a JDK.
const std::optional<std::filesystem::path>& testRuntimeArchive();
/// Publishes this platform's JVM index module at `indexVersion` into
/// `repository`, listing the JVM the id names with testRuntimeArchive().
void publishTestJvmIndex(const std::filesystem::path& repository, const std::string& indexVersion,
                         const std::string& id);
/// The "file:" URL of a path.
std::string fileUrl(const std::filesystem::path& path);

/// Every path below `root` whose name ends with `suffix`.
std::vector<std::string> entriesEndingWith(const std::filesystem::path& root, const std::string& suffix);

}  // namespace brod::e2e
