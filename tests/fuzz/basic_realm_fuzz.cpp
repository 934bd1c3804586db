// The realm of a "WWW-Authenticate" challenge, as servers send it.

#include "dirizada/cache/cache_url.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  dirizada::cache::CacheUrl::BasicRealm::unapply(brod::fuzz::textOf(data, size));
  return 0;
}
