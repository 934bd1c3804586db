#pragma once
// A real JDK of this machine packed as a tar.gz, for tests that provision
// a JVM from an archive and run it.

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "support/run_tool.h"

namespace testing_support {

/// A JDK installed on this machine: a directory of /usr/lib/jvm with bin/javac.
inline std::optional<std::filesystem::path> installedJdk() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/jvm", error)) {
    if (!entry.is_symlink() && std::filesystem::exists(entry.path() / "bin" / "javac")) return entry.path();
  }
  return std::nullopt;
}

/// Packs the JDK directory into `archive` as a tar.gz whose one top folder is
/// the JDK's name. Links are followed when packing: Debian's JDKs link into
/// /etc, which unpacking refuses.
inline void packJdk(const std::filesystem::path& jdk, const std::filesystem::path& archive) {
  std::filesystem::create_directories(archive.parent_path());
  runTool({"sh", "-c", "tar -C \"$0\" -chf - \"$1\" | gzip -1 > \"$2\"", jdk.parent_path().string(),
           jdk.filename().string(), archive.string()});
}

/// Packs a runtime of the JDK's java.base module alone (a tenth of the whole
/// JDK, enough for the test daemon) into `archive` as a tar.gz whose one top
/// folder is `name`. The runtime is built in `workDirectory`.
inline void packJavaBaseRuntime(const std::filesystem::path& jdk, const std::filesystem::path& workDirectory,
                                const std::string& name, const std::filesystem::path& archive) {
  std::filesystem::create_directories(archive.parent_path());
  runTool({(jdk / "bin" / "jlink").string(), "--add-modules", "java.base", "--strip-debug", "--no-header-files",
           "--no-man-pages", "--output", (workDirectory / name).string()});
  runTool({"tar", "-C", workDirectory.string(), "-czf", archive.string(), name});
}

}  // namespace testing_support
