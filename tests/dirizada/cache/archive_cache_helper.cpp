// archive_cache_helper ARCHIVE_ROOT DOWNLOAD_ROOT URL: gets the URL through an
// archive cache in its own process and prints the path, for the tests of
// unpacking shared between processes.

#include <cstdio>

#include "dirizada/cache/archive_cache.h"
#include "local_file_cache.h"
#include "platform/concurrency.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  using dirizada::cache::ArchiveCache;
  ArchiveCache cache =
      ArchiveCache::apply(argv[1], std::make_shared<dirizada::cache::FileCacheProvider>(
                                       dirizada::cache::archive_testing::localFileCache(argv[2], true)));
  auto result =
      cache.get(dirizada::util::Artifact::apply(argv[3])).computation().unsafeRun(platform::ExecutionContext::global());
  if (result.isLeft()) {
    std::fprintf(stderr, "%s\n", result.left()->description().c_str());
    return 1;
  }
  std::printf("%s\n", result.right().string().c_str());
  return 0;
}
