#include "dirizada/cache/internal/downloader.h"

#include "dirizada/cache/checksum_validation.h"

namespace dirizada::cache::internal {

bool Downloader::cacheErrors() const { return artifact.changing || artifact.extra.contains("cache-errors"); }

const CachePolicy* Downloader::effectivePolicy() const {
  const CachePolicy* policy = cachePolicy->acceptChanging();
  if (policy == CachePolicy::UpdateChanging && !artifact.changing) return CachePolicy::FetchMissing;
  if ((policy == CachePolicy::LocalUpdateChanging || policy == CachePolicy::LocalOnlyIfValid) && !artifact.changing &&
      !artifact.extra.contains("check")) {
    return CachePolicy::LocalOnly;
  }
  return policy;
}

std::string Downloader::fallbackUrl(const std::string& sumType) const {
  return checksumUrl(artifact.withChecksumUrls({}), sumType);
}

std::filesystem::path Downloader::ttlFile(const std::filesystem::path& file) {
  return file.parent_path() / std::string(".").append(file.filename().string()).append(".checked");
}

std::filesystem::path Downloader::errFile(const std::filesystem::path& file) {
  return file.parent_path() / std::string(".").append(file.filename().string()).append(".error");
}

}  // namespace dirizada::cache::internal
