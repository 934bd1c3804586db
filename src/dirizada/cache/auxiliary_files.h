#pragma once
// The files of the download cache around one cached file: where a URL's file
// lies, the auxiliary side files ".NAME__key" beside it (checksums a server
// sent in headers, listing links, digests computed once), and the digest of a
// cached file, kept beside it so it is computed only once.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "dirizada/cache/cache_checksum.h"
#include "dirizada/cache/internal/retry.h"

namespace dirizada::cache {

/// The cache file of a URL; the user name, when there is one, is part of the path.
std::filesystem::path localFile0(std::string_view url, const std::filesystem::path& cache,
                                 const std::optional<std::string>& user, bool localArtifactsShouldBeCached);
/// Whether `file`, links resolved, lies below the cache root `location`;
/// false when either does not exist.
bool liesInCache(const std::filesystem::path& location, const std::filesystem::path& file);
/// "." + NAME + "__" for DIR/NAME.
std::string auxiliaryFilePrefix(const std::filesystem::path& file);
/// DIR/.NAME__k, where k is the key lower-cased with every "-" removed.
std::filesystem::path auxiliaryFile(const std::filesystem::path& file, std::string_view key);
/// Deletes every auxiliary file of `file`, ignoring each failure.
void clearAuxiliaryFiles(const std::filesystem::path& file);
/// The digest bytes of the file, for the algorithm named as configured ("SHA-1").
std::string computeDigest(std::string_view sumType, const std::filesystem::path& file);
/// The digest of a file under `location`, computed once and then read back
/// from its ".computed" side file; a file outside the cache is digested on
/// every call and gets no side file. A read that Windows refuses while the
/// side file is in use is repeated under `retry`.
Checksum persistedDigest(const std::filesystem::path& location, std::string_view sumType,
                         const std::filesystem::path& file, const internal::Retry& retry);

}  // namespace dirizada::cache
