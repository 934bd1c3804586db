// Duration and cache-policy settings as users write them.

#include "dirizada/cache/cache_policy_parser.h"
#include "dirizada/cache/duration.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = brod::fuzz::textOf(data, size);
  // Neither call is wrapped in refusalsAllowed, so bad text has to come back as a result: an
  // exception leaving them, even a platform::Failure, counts as a crash.
  dirizada::cache::Duration::parse(text);
  dirizada::cache::CachePolicyParser::cachePolicies0(
      text, dirizada::cache::CachePolicies{dirizada::cache::CachePolicy::LocalUpdateChanging,
                                           dirizada::cache::CachePolicy::FetchMissing});
  return 0;
}
