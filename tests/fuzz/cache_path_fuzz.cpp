// The cache-path mapping of URLs: the first line is the URL, a second line
// the user, and the URL's last byte decides whether local files are cached.

#include "dirizada/paths/cache_path.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using dirizada::paths::CachePath;
  const std::vector<std::string> lines = brod::fuzz::linesOf(brod::fuzz::textOf(data, size));
  const std::string& url = lines[0];
  const std::optional<std::string> user = lines.size() > 1 ? std::optional(lines[1]) : std::nullopt;
  const bool cacheLocal = !url.empty() && (url.back() & 1);
  brod::fuzz::refusalsAllowed([&] { CachePath::localFile(url, "/cache", user, cacheLocal); });
  CachePath::escape(url);
  return 0;
}
