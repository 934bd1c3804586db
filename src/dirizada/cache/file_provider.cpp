/*
 * Answers file: URLs from the local disk, without downloading. Each request becomes a delayed task
 * that refuses other schemes, turns the URL into a path and requires a regular file there. It
 * yields that path or, with copying on, the path of a copy below the location. Refusals come back
 * as Left values, while a failed copy throws.
 */
#include "dirizada/cache/file_provider.h"

#include <random>
#include <system_error>

#include "dirizada/paths/cache_path.h"
#include "platform/file_uri.h"
#include "platform/fs.h"

namespace dirizada::cache {
namespace {

using Result = util::Either<ArtifactErrorPtr, std::filesystem::path>;

Result downloadError(std::string reason) {
  return util::Left(ArtifactErrorPtr(std::make_shared<DownloadError>(std::move(reason))));
}

/// Copies `source` to `target` through a sibling of a random name, renamed
/// into place, so a reader never sees a partial copy.
void copyInPlace(const std::filesystem::path& source, const std::filesystem::path& target) {
  // Callers copying the same source at once each write a part of their own, instead of mixing
  // their bytes in a shared one.
  std::random_device random;
  std::filesystem::path part = paths::CachePath::temporaryFile(target);
  part += "-" + std::to_string(random()) + std::to_string(random());
  platform::createDirectories(target.parent_path());
  std::error_code error;
  std::filesystem::copy_file(source, part, error);
  // The rename runs only after a complete copy, and `error` then holds the failure of whichever
  // step went wrong.
  if (!error) std::filesystem::rename(part, target, error);
  if (error) {
    std::filesystem::remove(part);
    throw platform::ioFailure("Cannot copy " + source.string() + " to " + target.string() + ": " + error.message());
  }
}

Result localFile(const util::Artifact& artifact, const std::filesystem::path& location, bool copyIntoCache) {
  if (!artifact.url.starts_with("file:")) {
    return downloadError("Cannot fetch " + artifact.url + " without a download cache: only file: URLs are read here");
  }
  std::filesystem::path source;
  try {
    source = platform::fsPathFromFileUri(artifact.url).text();
  } catch (const platform::Failure& malformed) {
    return downloadError("Malformed file URL " + artifact.url + ": " + malformed.message().value_or(""));
  }
  // A directory is answered as not found, just like a missing path.
  if (!std::filesystem::is_regular_file(source)) {
    return util::Left(ArtifactErrorPtr(std::make_shared<NotFound>(source.string())));
  }
  if (!copyIntoCache) return util::Right(source);
  std::filesystem::path target = paths::CachePath::localFile(
      artifact.url, location, artifact.authentication ? artifact.authentication->userOpt() : std::nullopt, true);
  // A copy already in place is returned as it is, without comparing it to the source.
  if (!std::filesystem::exists(target)) copyInPlace(source, target);
  return util::Right(target);
}

}  // namespace

util::EitherT<ArtifactErrorPtr, std::filesystem::path> LocalFileProvider::file(const util::Artifact& artifact) const {
  // Captures copies, so the task does not depend on this provider still existing when it runs.
  return util::EitherT<ArtifactErrorPtr, std::filesystem::path>(util::Task<Result>::delay(
      [artifact, location = location_, copy = copyIntoCache_] { return localFile(artifact, location, copy); }));
}

std::string LocalFileProvider::toString() const {
  return "LocalFileProvider(" + location_.string() + ", " + (copyIntoCache_ ? "true" : "false") + ")";
}

}  // namespace dirizada::cache
