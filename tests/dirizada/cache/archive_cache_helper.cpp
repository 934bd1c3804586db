// archive_cache_helper ARCHIVE_ROOT DOWNLOAD_ROOT URL: gets the URL through an
// archive cache in its own process and prints the path, for the tests of
// unpacking shared between processes.

#include "dirizada/cache/archive_cache.h"
#include "local_file_cache.h"
#include "platform/byte_stream.h"
#include "platform/concurrency.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  using dirizada::cache::ArchiveCache;
  ArchiveCache cache =
      ArchiveCache::apply(argv[1], std::make_shared<dirizada::cache::FileCacheProvider>(
                                       dirizada::cache::archive_testing::localFileCache(argv[2], true)));
  auto result =
      cache.get(dirizada::util::Artifact::apply(argv[3])).computation().unsafeRun(platform::ExecutionContext::global());
  // As bytes: Windows' C library would end the line with "\r\n".
  if (result.isLeft()) {
    platform::standardError()->write(result.left()->description() + "\n");
    return 1;
  }
  platform::standardOutput()->write(result.right().string() + "\n");
  return 0;
}
