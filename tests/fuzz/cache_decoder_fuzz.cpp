// The decoder of a launcher cache file: the input is the file, after a key
// line that matches, so the values below it are decoded.

#include "brod/launcher/cached_computed_value.h"
#include "brod/launcher/escaping.h"
#include "fuzz/fuzz_file.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view key = "fuzzed key";
  const std::filesystem::path directory = brod::fuzz::scratchDirectory();
  const std::string content =
      brod::launcher::Escaping::literalize(key, true) + "\n" + std::string(brod::fuzz::textOf(data, size));
  brod::fuzz::writeScratchFile(
      brod::launcher::launcherCacheFile(directory, "values").lexically_relative(directory).string(), content);
  brod::launcher::cachedComputedValueIn(
      directory, "values", key, [] { return brod::launcher::CachedValues{"computed"}; },
      [](const brod::launcher::CachedValues&) { return true; });
  return 0;
}
