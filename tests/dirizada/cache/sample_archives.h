#pragma once
// A small tree shaped like a JVM installation ("jdk/bin/java" is a shell
// script, "jdk/lib/release" a link), and archives of it in every kind,
// written in-process by libarchive, so the same archives come out on every
// system the tests run on.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "dirizada/cache/archive_type.h"
#include "hand_made_archives.h"

namespace dirizada::cache::archive_testing {

inline constexpr std::string_view kJavaScript = "#!/bin/sh\necho \"sample java $*\"\n";
inline constexpr std::string_view kReleaseText = "JAVA_VERSION=\"17.0.9\"\n";
/// The modification time given to "jdk/release", in seconds since 1970.
inline constexpr std::int64_t kReleaseTime = 1600000000;

/// Whether unpacked files keep their execute bit, "jdk/bin/java" runs and
/// the link "jdk/lib/release" is made and read: Windows has neither modes
/// nor "#!" scripts, its C++ library reads no links, and Wine makes none.
#ifdef _WIN32
inline constexpr bool kPosixFiles = false;
#else
inline constexpr bool kPosixFiles = true;
#endif

/// An archive of the entries written by libarchive, of one of the kinds
/// that hold a tree (tar in each compression, zip) or of ar, whose members
/// are files. Links and directories are kept as such where the kind has them.
std::string archiveOf(ArchiveType type, const std::vector<TarEntry>& entries);
/// `content` compressed alone, as a gzip or xz file.
std::string compressedOf(ArchiveType type, std::string_view content);

class SampleArchives {
 public:
  /// Archives go to `workDir`.
  explicit SampleArchives(std::filesystem::path workDir);

  /// The archive of the kind, made on first request: "jdk" and the kind's
  /// first suffix for archives of the tree; "release.gz" and "release.xz"
  /// for the single compressed files; "jdk.ar" holds "release" and "java".
  std::filesystem::path archive(ArchiveType type) const;

 private:
  std::filesystem::path workDir_;
};

}  // namespace dirizada::cache::archive_testing
