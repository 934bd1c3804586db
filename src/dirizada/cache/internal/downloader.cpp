/*
 * Derives from the record what the engine needs at each step: the policy it should act on, the
 * credentials, the checksum URLs and the names of the side files. Nothing here changes the record
 * or touches the disk.
 */
#include "dirizada/cache/internal/downloader.h"

#include "dirizada/cache/checksum_validation.h"
#include "dirizada/cache/record_fields.h"
#include "platform/record_text.h"

namespace dirizada::cache::internal {

bool Downloader::cacheErrors() const { return artifact.changing || artifact.extra.contains("cache-errors"); }

const CachePolicy* Downloader::effectivePolicy() const {
  const CachePolicy* policy = cachePolicy->acceptChanging();
  // Policies are compared by address. An artifact that cannot change has nothing to update, so it
  // is fetched only when missing.
  if (policy == CachePolicy::UpdateChanging && !artifact.changing) return CachePolicy::FetchMissing;
  // A "check" artifact keeps the policy as it is, because plain LocalOnly would skip looking for
  // that other artifact.
  if ((policy == CachePolicy::LocalUpdateChanging || policy == CachePolicy::LocalOnlyIfValid) && !artifact.changing &&
      !artifact.extra.contains("check")) {
    return CachePolicy::LocalOnly;
  }
  return policy;
}

std::string Downloader::fallbackUrl(const std::string& sumType) const {
  // The listed checksum URLs are dropped first, so the result is derived from the artifact's own
  // URL.
  return checksumUrl(artifact.withChecksumUrls({}), sumType);
}

std::vector<credentials::DirectCredentials> Downloader::credentialsNow() const {
  // The task runs anew on each call; any caching is its own affair.
  return allCredentials ? (*allCredentials)() : std::vector<credentials::DirectCredentials>{};
}

std::string Downloader::toString() const {
  return "Downloader(" + artifact.toString() + ", " + cachePolicy->toString() + ", " + location.string() + ", " +
         platform::textOf(actualChecksums) + ", " + (allCredentials ? "Task(<function1>)" : "null") + ", " +
         logger->toString() + ", " + poolText(pool) + ", " + platform::textOf(ttl) + ", " +
         platform::textOf(localArtifactsShouldBeCached) + ", " + platform::textOf(followHttpToHttpsRedirections) +
         ", " + platform::textOf(followHttpsToHttpRedirections) + ", " + platform::textOf(maxRedirections) + ", " +
         std::to_string(sslRetry) + ", None, None, " + std::to_string(bufferSize) + ", " +
         handlerScopesText(classLoaders) + ", " + clock.toString() + ", " + std::to_string(retry) + ", " +
         retryBackoffInitialDelay.toString() + ", " + doubleText(retryBackoffMultiplier) + ", Task)";
}

std::filesystem::path Downloader::ttlFile(const std::filesystem::path& file) {
  // The side file lies beside its file: "a.jar" gives ".a.jar.checked".
  return file.parent_path() / std::string(".").append(file.filename().string()).append(".checked");
}

std::filesystem::path Downloader::errFile(const std::filesystem::path& file) {
  return file.parent_path() / std::string(".").append(file.filename().string()).append(".error");
}

}  // namespace dirizada::cache::internal
