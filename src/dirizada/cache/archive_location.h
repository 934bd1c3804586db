#pragma once
// Where an archive URL's unpacked directory is in the archive cache, and the
// paths that a URL's "!" pieces name inside it. get and getIfExists of the
// archive cache share the split and the directory; they read the last piece
// differently (a plain path for get, a nested archive for getIfExists).

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dirizada/cache/archive_type.h"
#include "dirizada/cache/artifact_error.h"
#include "dirizada/util/artifact.h"
#include "dirizada/util/either.h"

namespace dirizada::cache {

struct ArchiveLocation {
  /// The artifact's whole URL.
  std::string url;
  /// The URL before the first "!".
  std::string archiveUrl;
  /// Where the archive is unpacked: the path its file would have in a
  /// download cache rooted at the archive cache.
  std::filesystem::path directory;
  /// The pieces after each "!": all but the last name nested archives, the
  /// last a plain path (possibly empty).
  std::vector<std::string> inner;

  /// Splits the URL; an inner piece that is absolute or has a ".." part, or
  /// an empty one naming a nested archive, is a download error.
  static util::Either<ArtifactErrorPtr, ArchiveLocation> of(const util::Artifact& artifact,
                                                            const std::filesystem::path& root);

  /// `base` (the unpacked innermost archive) with the last piece resolved,
  /// refused when the result leads outside `directory`.
  util::Either<ArtifactErrorPtr, std::filesystem::path> innerPath(const std::filesystem::path& base) const;
  /// The unpacked path the URL names without unpacking anything: every
  /// inner piece, the last one too, taken for a nested archive (".NAME"
  /// beside NAME), the kind taken from the whole URL's suffix; none when
  /// that path does not exist. For a plain path inside the archive this
  /// differs from what get gives.
  util::Either<ArtifactErrorPtr, std::optional<std::filesystem::path>> findUnpacked() const;

 private:
  /// `path`, refused when it leads outside `directory`.
  util::Either<ArtifactErrorPtr, std::filesystem::path> inside(std::filesystem::path path) const;
};

/// Whether `path` is `root` or below it, links resolved as far as they exist.
bool liesWithin(const std::filesystem::path& path, const std::filesystem::path& root);
/// ".NAME" beside the nested archive file NAME: where it is unpacked.
std::filesystem::path nestedArchiveDirectory(const std::filesystem::path& archiveFile);
/// For a single compressed file's directory holding exactly one entry, that
/// entry; otherwise the directory.
std::filesystem::path singleFileOrDirectory(const std::filesystem::path& directory, ArchiveType type);

}  // namespace dirizada::cache
