#pragma once
// The archive cache: archives fetched through the download cache and kept
// unpacked, one directory per archive URL, so a JVM is unpacked once and
// found again on later runs.
//
// An archive is unpacked into the hidden sibling ".NAME.part" and published
// by renaming it into place (swapping it with a stale directory in one step
// where the system can), so a reader sees the old or the new directory
// whole, never a partial one. The directory carries the archive file's
// modification time; while the two agree, the directory is up to date.
//
// A URL may go on with "!" and a path inside the archive; paths ending in an
// archive name between two "!" are themselves unpacked, into ".NAME" beside
// that inner archive. Inner paths never leave the unpacked directory.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "dirizada/cache/artifact_error.h"
#include "dirizada/cache/file_provider.h"
#include "dirizada/cache/un_archiver.h"
#include "dirizada/util/artifact.h"
#include "dirizada/util/either_t.h"

namespace dirizada::cache {

class ArchiveCache {
 public:
  using Result = util::EitherT<ArtifactErrorPtr, std::filesystem::path>;
  using OptionalResult = util::EitherT<ArtifactErrorPtr, std::optional<std::filesystem::path>>;

  std::filesystem::path location;
  std::shared_ptr<const FileProvider> cache;
  std::shared_ptr<const UnArchiver> unArchiver;
  /// Decompresses single compressed files whose content type is looked at.
  std::shared_ptr<const UnArchiver::OpenStream> streamOpener;
  /// Whether gzip and zip downloads are read through before use; none counts as true.
  std::optional<bool> integrityCheck;

  /// An archive cache at the default location (CacheDefaults) over `cache`.
  static ArchiveCache apply(std::shared_ptr<const FileProvider> cache);
  static ArchiveCache apply(std::filesystem::path location, std::shared_ptr<const FileProvider> cache);

  ArchiveCache withCache(std::shared_ptr<const FileProvider> value) const;

  /// The unpacked directory of the artifact's archive (for a single
  /// compressed file, the one file it holds), or the path that follows "!"
  /// inside it; fetches, checks and unpacks as needed. An archive that fails
  /// to unpack is fetched again once when it is a download; a second
  /// failure is a download error whose cause says why.
  Result get(const util::Artifact& artifact) const;
  /// The same path when the archive is unpacked already, else none; never
  /// fetches or unpacks. The archive URL must name its kind by its suffix.
  OptionalResult getIfExists(const util::Artifact& artifact) const;

  bool operator==(const ArchiveCache& other) const;
  std::string toString() const;
};

}  // namespace dirizada::cache
