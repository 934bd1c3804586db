// Credentials properties files: the key-value format, then their entries.

#include "dirizada/credentials/file_credentials.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  brod::fuzz::refusalsAllowed(
      [&] { dirizada::credentials::FileCredentials::parse(brod::fuzz::textOf(data, size), "fuzz.properties"); });
  return 0;
}
