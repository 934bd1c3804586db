// A second process for the cache tests: downloads URL into the cache at
// CACHE the way the engine does, and prints "ok" or the error's text.
// Run as: dirizada_cache_download_helper CACHE URL

#include <filesystem>

#include "dirizada/cache/internal/blocking.h"
#include "dirizada/paths/cache_path.h"
#include "platform/byte_stream.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  using namespace dirizada::cache::internal;
  Downloader downloader;
  downloader.location = argv[1];
  downloader.artifact = dirizada::util::Artifact::apply(argv[2]);
  downloader.clock = dirizada::cache::CacheClock([] { return std::int64_t{0}; });
  downloader.retryBackoffInitialDelay = dirizada::cache::Duration::ofMillis(5);
  const std::filesystem::path file =
      dirizada::paths::CachePath::localFile(argv[2], downloader.location, std::nullopt, true);
  const auto error =
      Blocking(downloader).remote(file, argv[2], true, {}, [&] { return !std::filesystem::exists(file); });
  // As bytes: Windows' C library would end the line with "\r\n".
  platform::standardOutput()->write((error ? error->description() : std::string("ok")) + "\n");
  return error ? 1 : 0;
}
