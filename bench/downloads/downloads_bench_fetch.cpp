// Fetches one URL into a cache through the file cache, in a process of its
// own so that its peak memory can be measured. Run as: CACHE URL

#include <cstdio>

#include "dirizada/cache/file_cache.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  dirizada::cache::FileCache cache = dirizada::cache::FileCache::apply(argv[1]);
  cache.cachePolicies = {dirizada::cache::CachePolicy::FetchMissing};
  cache.checksums = {std::nullopt};
  cache.credentials = {};
  const auto result = cache.file(dirizada::util::Artifact::apply(argv[2])).computation().unsafeRun(cache.ec());
  if (result.isLeft()) std::fprintf(stderr, "%s\n", result.left()->description().c_str());
  return result.isLeft() ? 1 : 0;
}
