#pragma once
// What the archive cache needs of the download cache: the local file of an
// artifact, and the root under which cached files live.

#include <filesystem>
#include <string>

#include "dirizada/cache/artifact_error.h"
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

/// Serves "file:" URLs: the local file itself, or with `copyIntoCache` a
/// copy below `location`, made once and put in place by a rename. Other URLs
/// need the downloading cache and give a download error.
class LocalFileProvider final : public FileProvider {
 public:
  LocalFileProvider(std::filesystem::path location, bool copyIntoCache)
      : location_(std::move(location)), copyIntoCache_(copyIntoCache) {}
  const std::filesystem::path& location() const override { return location_; }
  util::EitherT<ArtifactErrorPtr, std::filesystem::path> file(const util::Artifact& artifact) const override;
  std::string toString() const override;

 private:
  std::filesystem::path location_;
  bool copyIntoCache_;
};

}  // namespace dirizada::cache
