/*
 * Places cached files and keeps small side files next to them, among them digests that were
 * already computed. The side file names come from one prefix function, so the names auxiliaryFile
 * builds are those clearAuxiliaryFiles matches. persistedDigest joins the pieces: it tests
 * liesInCache, then tries the side file, and computes and stores a digest only when there is none.
 * Nothing is held in memory between calls; the directory of the cached file is the only shared
 * state.
 */
#include "dirizada/cache/auxiliary_files.h"

#include "dirizada/cache/internal/windows_retries.h"
#include "dirizada/paths/cache_path.h"
#include "platform/digest.h"
#include "platform/fs.h"
#include "platform/text.h"

namespace dirizada::cache {
namespace {

constexpr std::size_t kDigestChunkSize = 16384;

}  // namespace

bool liesInCache(const std::filesystem::path& location, const std::filesystem::path& file) {
  // Either path may be missing: a cache directory not made yet, or a file
  // deleted meanwhile. Neither lies inside anything.
  std::string root;
  std::string canonicalFile;
  try {
    root = platform::canonicalPath(location.string());
    canonicalFile = platform::canonicalPath(file.string());
  } catch (const std::exception&) {
    return false;
  }
  // Canonical paths use the system's own separator: a backslash on Windows.
  const char separator = static_cast<char>(std::filesystem::path::preferred_separator);
  while (root.size() > 1 && (root.ends_with('/') || root.ends_with(separator))) root.pop_back();
  // The added separator stops a sibling with a longer name from matching: root "/c/v1" accepts
  // "/c/v1/a.jar" but not "/c/v10/a.jar". The root itself does not count as inside either.
  return canonicalFile.starts_with(root + separator);
}

std::filesystem::path localFile0(std::string_view url, const std::filesystem::path& cache,
                                 const std::optional<std::string>& user, bool localArtifactsShouldBeCached) {
  return paths::CachePath::localFile(url, cache, user, localArtifactsShouldBeCached);
}

std::string auxiliaryFilePrefix(const std::filesystem::path& file) {
  return std::string(".").append(file.filename().string()).append("__");
}

std::filesystem::path auxiliaryFile(const std::filesystem::path& file, std::string_view key) {
  std::string normalised = platform::toLowerAscii(key);
  // For "a.jar" and the key "SHA-1" the result is ".a.jar__sha1"; a dot in the key stays, as in
  // ".a.jar__sha1.computed".
  std::erase(normalised, '-');
  return file.parent_path() / (auxiliaryFilePrefix(file) + normalised);
}

void clearAuxiliaryFiles(const std::filesystem::path& file) {
  // Since the prefix ends in "__", clearing "a.jar" (".a.jar__") leaves ".a.jar.asc__sha1" alone.
  platform::removeEntriesWithPrefix(file.parent_path(), auxiliaryFilePrefix(file));
}

std::string computeDigest(std::string_view sumType, const std::filesystem::path& file) {
  return platform::digestOfFile(sumType, file.string(), kDigestChunkSize);
}

Checksum persistedDigest(const std::filesystem::path& location, std::string_view sumType,
                         const std::filesystem::path& file, const internal::Retry& retry) {
  if (!liesInCache(location, file)) return Checksum::fromBytes(computeDigest(sumType, file));
  const std::filesystem::path persisted = auxiliaryFile(file, std::string(sumType) + ".computed");
  if (std::optional<std::string> stored =
          retry.retry([&] { return platform::readFileIfExists(persisted); }, internal::accessDeniedOnWindows)) {
    // The side file holds the raw digest bytes, not hex, so both paths go through fromBytes. The
    // bytes are taken as stored, without another look at the file's content.
    return Checksum::fromBytes(*stored);
  }
  const std::string digest = computeDigest(sumType, file);
  // Two writers race harmlessly: each renames a complete file over the name.
  platform::replaceFileAtomically(persisted, digest);
  return Checksum::fromBytes(digest);
}

}  // namespace dirizada::cache
