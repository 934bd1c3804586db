#pragma once
// A download cache for archives named by file: URLs in tests.

#include <filesystem>

#include "dirizada/cache/file_cache.h"

namespace dirizada::cache::archive_testing {

/// Serves file: URLs by copying each file below `location` (when `copy`) or
/// by the file itself; no checksums, no credentials.
inline FileCache localFileCache(const std::filesystem::path& location, bool copy) {
  FileCache cache = FileCache::apply(location);
  cache.cachePolicies = {CachePolicy::FetchMissing};
  cache.checksums = {std::nullopt};
  cache.credentials = {};
  cache.localArtifactsShouldBeCached = copy;
  return cache;
}

}  // namespace dirizada::cache::archive_testing
