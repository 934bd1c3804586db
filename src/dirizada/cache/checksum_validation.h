#pragma once
// Checking a cached file against its published checksum, and the choice of
// which configured checksum to check. Blocking file work: the file cache runs
// it on its download pool.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dirizada/cache/artifact_error.h"
#include "dirizada/cache/internal/retry.h"
#include "dirizada/util/artifact.h"

namespace dirizada::cache {

/// Where the cache lies and how it maps URLs to files.
struct CacheLocation {
  std::filesystem::path location;
  bool localArtifactsShouldBeCached = true;
  /// Repeats reads of checksum files and digests that Windows refuses while they are in use.
  internal::Retry retry;

  /// The cache file of a URL for the artifact's user, if it has one.
  std::filesystem::path fileOf(std::string_view url, const util::Artifact& artifact) const;
};

/// One configured checksum entry with what became of its checksum file.
struct ChecksumCandidate {
  enum class Outcome { NotDownloaded, Downloaded, Failed };
  /// None for the entry that accepts a file unchecked.
  std::optional<std::string> sumType;
  std::string url;
  Outcome outcome = Outcome::NotDownloaded;
  ArtifactErrorPtr error;
};

/// The checksum file's URL: the artifact's own for the type, else the
/// artifact URL, "." and the type lower-cased without "-".
std::string checksumUrl(const util::Artifact& artifact, std::string_view sumType);
/// One candidate per configured entry, in order. `downloads` holds the
/// outcome of each downloaded URL (a null error for a success).
std::vector<ChecksumCandidate> checksumCandidates(const util::Artifact& artifact,
                                                  const std::vector<std::optional<std::string>>& checksums,
                                                  const std::map<std::string, ArtifactErrorPtr>& downloads);
/// The first candidate that accepts unchecked or whose file was downloaded.
std::optional<ChecksumCandidate> chooseChecksum(const std::vector<ChecksumCandidate>& candidates);
/// The error when no candidate can be used: one pair per checksum type.
std::shared_ptr<const ChecksumErrors> checksumErrors(const std::vector<ChecksumCandidate>& candidates);

/// Compares the checksum published for the artifact (a header's side file
/// first, then its checksum file) with the cached file's digest; null when
/// they are equal. Unreadable files and unknown algorithms raise.
ArtifactErrorPtr validateChecksum(const CacheLocation& cache, const util::Artifact& artifact, std::string_view sumType);

}  // namespace dirizada::cache
