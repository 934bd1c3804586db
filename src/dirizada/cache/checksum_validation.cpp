/*
 * Picks which configured checksum to hold a downloaded file to, then compares that file's digest
 * with the published value. checksumCandidates joins the configured entries with the download
 * outcomes by URL, chooseChecksum takes the first usable one, and checksumErrors explains why
 * there was none. validateChecksum works on cached files alone: it maps URLs to paths through
 * CacheLocation::fileOf and returns a mismatch, an unparsable checksum or a missing one as an
 * error value.
 */
#include "dirizada/cache/checksum_validation.h"

#include "dirizada/cache/auxiliary_files.h"
#include "dirizada/cache/cache_checksum.h"
#include "dirizada/cache/internal/windows_retries.h"
#include "platform/fs.h"
#include "platform/text.h"

namespace dirizada::cache {

std::filesystem::path CacheLocation::fileOf(std::string_view url, const util::Artifact& artifact) const {
  // The user name goes into the mapping, so callers must pass the artifact with the authentication
  // it was downloaded with.
  const std::optional<std::string> user = artifact.authentication ? artifact.authentication->userOpt() : std::nullopt;
  return localFile0(url, location, user, localArtifactsShouldBeCached);
}

std::string checksumUrl(const util::Artifact& artifact, std::string_view sumType) {
  if (const auto it = artifact.checksumUrls.find(std::string(sumType)); it != artifact.checksumUrls.end()) {
    return it->second;
  }
  std::string suffix = platform::toLowerAscii(sumType);
  // The type "SHA-256" becomes "sha256", so an artifact URL ending in "a.jar" gives one ending in
  // "a.jar.sha256".
  std::erase(suffix, '-');
  return artifact.url + "." + suffix;
}

std::vector<ChecksumCandidate> checksumCandidates(const util::Artifact& artifact,
                                                  const std::vector<std::optional<std::string>>& checksums,
                                                  const std::map<std::string, ArtifactErrorPtr>& downloads) {
  std::vector<ChecksumCandidate> candidates;
  for (const auto& sumType : checksums) {
    ChecksumCandidate candidate;
    candidate.sumType = sumType;
    if (sumType) {
      candidate.url = checksumUrl(artifact, *sumType);
      // A URL absent from the map leaves the outcome at NotDownloaded, which checksumErrors words
      // differently from a failed download.
      if (const auto it = downloads.find(candidate.url); it != downloads.end()) {
        candidate.error = it->second;
        candidate.outcome = it->second ? ChecksumCandidate::Outcome::Failed : ChecksumCandidate::Outcome::Downloaded;
      }
    }
    candidates.push_back(std::move(candidate));
  }
  return candidates;
}

std::optional<ChecksumCandidate> chooseChecksum(const std::vector<ChecksumCandidate>& candidates) {
  for (const ChecksumCandidate& candidate : candidates) {
    // Order decides: with SHA-1 before the unchecked entry, a downloaded SHA-1 file is checked and
    // a missing one lets the artifact through unchecked. An unchecked entry in front wins
    // outright.
    if (!candidate.sumType || candidate.outcome == ChecksumCandidate::Outcome::Downloaded) return candidate;
  }
  return std::nullopt;
}

std::shared_ptr<const ChecksumErrors> checksumErrors(const std::vector<ChecksumCandidate>& candidates) {
  ChecksumErrors::Errors errors;
  for (const ChecksumCandidate& candidate : candidates) {
    if (!candidate.sumType) continue;
    if (candidate.outcome == ChecksumCandidate::Outcome::NotDownloaded) {
      errors.emplace_back(*candidate.sumType, candidate.url + " not downloaded");
    } else if (candidate.outcome == ChecksumCandidate::Outcome::Failed) {
      errors.emplace_back(*candidate.sumType, candidate.error->description());
    }
  }
  return std::make_shared<ChecksumErrors>(std::move(errors));
}

ArtifactErrorPtr validateChecksum(const CacheLocation& cache, const util::Artifact& artifact,
                                  std::string_view sumType) {
  const std::filesystem::path file = cache.fileOf(artifact.url, artifact);
  std::vector<std::filesystem::path> sources = {auxiliaryFile(file, sumType)};
  if (const auto it = artifact.checksumUrls.find(std::string(sumType)); it != artifact.checksumUrls.end()) {
    sources.push_back(cache.fileOf(it->second, artifact));
  }
  // The first source that exists settles the result: a malformed or differing value there is
  // returned without a look at the next source.
  for (const std::filesystem::path& source : sources) {
    if (!platform::exists(source)) continue;
    const std::optional<Checksum> expected = CacheChecksum::parseRawChecksum(
        cache.retry.retry([&] { return platform::readFile(source); }, internal::accessDeniedOnWindows));
    if (!expected) return std::make_shared<ChecksumFormatError>(std::string(sumType), source.string());
    const Checksum computed = persistedDigest(cache.location, sumType, file, cache.retry);
    if (computed == *expected) return nullptr;
    return std::make_shared<WrongChecksum>(std::string(sumType), computed.toString(), expected->toString(),
                                           file.string(), source.string());
  }
  return std::make_shared<ChecksumNotFound>(std::string(sumType), file.string());
}

}  // namespace dirizada::cache
