#pragma once
// What the archive cache needs of the download cache: the local file of an
// artifact, and the root under which cached files live.

#include <filesystem>
#include <string>

#include "dirizada/cache/artifact_error.h"
#include "dirizada/cache/file_cache.h"
#include "dirizada/util/artifact.h"
#include "dirizada/util/either_t.h"

namespace dirizada::cache {

class FileProvider {
 public:
  virtual ~FileProvider() = default;
  /// The root of the cached files. Only files below it are ever deleted as
  /// corrupt, and integrity marks are kept only for them.
  virtual const std::filesystem::path& location() const = 0;
  /// The local file of the artifact, fetched when needed.
  virtual util::EitherT<ArtifactErrorPtr, std::filesystem::path> file(const util::Artifact& artifact) const = 0;
  virtual std::string toString() const = 0;
};

/// The download cache itself: files of every URL it serves, with its
/// policies, checksums and retries.
class FileCacheProvider final : public FileProvider {
 public:
  explicit FileCacheProvider(FileCache cache) : cache_(std::move(cache)) {}
  const std::filesystem::path& location() const override { return cache_.location; }
  util::EitherT<ArtifactErrorPtr, std::filesystem::path> file(const util::Artifact& artifact) const override {
    return cache_.file(artifact);
  }
  std::string toString() const override { return "FileCacheProvider(" + cache_.location.string() + ")"; }

 private:
  FileCache cache_;
};

}  // namespace dirizada::cache
