/*
 * Splits an archive URL at its "!" marks, maps the first piece to a directory under the cache
 * root, and resolves the remaining pieces to paths below that directory. `of` comes first: it
 * fills `directory` and refuses bad pieces by their text alone. `innerPath` and `findUnpacked`
 * then build paths on that result and send them through `inside`, which compares them with
 * `directory` after links are resolved. Refusals come back as Left values holding a DownloadError.
 */
#include "dirizada/cache/archive_location.h"

#include <algorithm>
#include <system_error>

#include "dirizada/cache/safe_extraction.h"
#include "dirizada/paths/cache_path.h"

namespace dirizada::cache {
namespace {

namespace fs = std::filesystem;

ArtifactErrorPtr downloadError(std::string reason) { return std::make_shared<DownloadError>(std::move(reason)); }

// The result holds at least one piece, which `of` relies on when it takes front() and begin() + 1.
// "a.zip!b!c" gives "a.zip", "b" and "c"; "a.zip!" gives "a.zip" and an empty last piece.
std::vector<std::string> piecesOf(const std::string& url) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (;;) {
    std::size_t bang = url.find('!', start);
    pieces.push_back(url.substr(start, bang == std::string::npos ? std::string::npos : bang - start));
    if (bang == std::string::npos) return pieces;
    start = bang + 1;
  }
}

}  // namespace

util::Either<ArtifactErrorPtr, ArchiveLocation> ArchiveLocation::of(const util::Artifact& artifact,
                                                                    const fs::path& root) {
  std::vector<std::string> pieces = piecesOf(artifact.url);
  ArchiveLocation location{artifact.url, pieces.front(), {}, {pieces.begin() + 1, pieces.end()}};
  for (std::size_t index = 0; index < location.inner.size(); ++index) {
    const std::string& piece = location.inner[index];
    // Only the last piece may be empty. In "a.zip!!b" the inner pieces are "" and "b", and the
    // first is refused because it would have to name a nested archive.
    bool namesNestedArchive = index + 1 < location.inner.size();
    if (!detail::entryPathInside(piece) || (namesNestedArchive && piece.empty())) {
      return util::Left(downloadError("Inner path '" + piece + "' of " + artifact.url + " leaves the archive"));
    }
  }
  // A Failure thrown while placing the URL becomes a Left here, so callers see it the same way as
  // a refused piece. Exceptions of other types pass through.
  try {
    std::optional<std::string> user;
    if (artifact.authentication) user = artifact.authentication->userOpt();
    location.directory = paths::CachePath::localFile(location.archiveUrl, root, user, true);
  } catch (const platform::Failure& malformed) {
    return util::Left(downloadError("Cannot place " + location.archiveUrl +
                                    " in the archive cache: " + malformed.message().value_or("")));
  }
  return util::Right(std::move(location));
}

// Without inner pieces, or with an empty last one, `base` itself is the answer and is returned
// without the containment check.
util::Either<ArtifactErrorPtr, fs::path> ArchiveLocation::innerPath(const fs::path& base) const {
  if (inner.empty() || inner.back().empty()) return util::Right(base);
  return inside(base / inner.back());
}

util::Either<ArtifactErrorPtr, std::optional<fs::path>> ArchiveLocation::findUnpacked() const {
  // Other programs share the cache directory and compute these same paths:
  // the kind comes from the whole URL, and every inner piece, the last one
  // too, names a nested archive unpacked beside its file.
  std::optional<ArchiveType> type = ArchiveType::fromUrlSuffix(url);
  if (!type) return util::Left(downloadError("Cannot get archive format from URL for " + url));
  fs::path path = directory;
  // Each piece descends one level: for "b.tar" and "c.gz" the path becomes directory/.b.tar and
  // then directory/.b.tar/.c.gz.
  for (const std::string& piece : inner) path = nestedArchiveDirectory(path / piece);
  std::error_code error;
  // exists() also gives false when the lookup fails, so an unreadable path is reported as not
  // unpacked rather than as an error.
  if (!fs::exists(path, error)) return util::Right(std::optional<fs::path>());
  // The check runs on the final choice, after a single file has been picked, because that entry
  // may itself be a link leading elsewhere.
  util::Either<ArtifactErrorPtr, fs::path> checked = inside(singleFileOrDirectory(path, *type));
  if (checked.isLeft()) return util::Left(checked.left());
  return util::Right(std::optional<fs::path>(checked.right()));
}

util::Either<ArtifactErrorPtr, fs::path> ArchiveLocation::inside(fs::path path) const {
  if (!liesWithin(path, directory)) {
    return util::Left(downloadError("Inner path of " + url + " leads outside " + directory.string()));
  }
  return util::Right(std::move(path));
}

// Compares whole path components, so /cache/ab is not within /cache/a although its text starts the
// same way. A path that cannot be resolved counts as outside.
bool liesWithin(const fs::path& path, const fs::path& root) {
  std::error_code error;
  fs::path canonicalPath = fs::weakly_canonical(path, error);
  if (error) return false;
  fs::path canonicalRoot = fs::weakly_canonical(root, error);
  if (error) return false;
  auto [rootEnd, pathAt] =
      std::mismatch(canonicalRoot.begin(), canonicalRoot.end(), canonicalPath.begin(), canonicalPath.end());
  return rootEnd == canonicalRoot.end();
}

fs::path nestedArchiveDirectory(const fs::path& archiveFile) {
  return archiveFile.parent_path() / std::string(".").append(archiveFile.filename().string());
}

fs::path singleFileOrDirectory(const fs::path& directory, ArchiveType type) {
  if (!type.singleFile()) return directory;
  std::error_code error;
  fs::directory_iterator entries(directory, error);
  if (error || entries == fs::directory_iterator()) return directory;
  fs::path only = entries->path();
  // The path is copied before the increment moves the iterator off that entry. One entry gives
  // that entry; a second one gives the directory.
  return ++entries == fs::directory_iterator() ? only : directory;
}

}  // namespace dirizada::cache
