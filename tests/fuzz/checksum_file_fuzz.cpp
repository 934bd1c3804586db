// The reader of checksum files, in every layout servers publish.

#include "dirizada/cache/cache_checksum.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  dirizada::cache::CacheChecksum::parseRawChecksum(brod::fuzz::textOf(data, size));
  return 0;
}
