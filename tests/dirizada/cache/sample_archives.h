#pragma once
// A small tree shaped like a JVM installation ("jdk/bin/java" is a shell
// script), and archives of it in every kind, made by the system's own tar,
// zip, gzip, bzip2, xz, zstd and ar.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "dirizada/cache/archive_type.h"

namespace dirizada::cache::archive_testing {

inline constexpr std::string_view kJavaScript = "#!/bin/sh\necho \"sample java $*\"\n";
inline constexpr std::string_view kReleaseText = "JAVA_VERSION=\"17.0.9\"\n";
/// The modification time given to "jdk/release", in seconds since 1970.
inline constexpr long kReleaseTime = 1600000000;

class SampleArchives {
 public:
  /// Builds the tree in `workDir`/tree; archives go to `workDir`.
  explicit SampleArchives(std::filesystem::path workDir);

  const std::filesystem::path& tree() const { return tree_; }
  /// The archive of the kind, made on first request: "jdk" and the kind's
  /// first suffix for archives of the tree; "release.gz" and "release.xz"
  /// for the single compressed files; "jdk.ar" holds "release" and "java".
  std::filesystem::path archive(ArchiveType type) const;
  /// Every kind.
  static std::vector<ArchiveType> allTypes();

 private:
  std::filesystem::path workDir_;
  std::filesystem::path tree_;
};

}  // namespace dirizada::cache::archive_testing
