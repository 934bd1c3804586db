// Host credentials written inline in a setting.

#include "dirizada/parse/credentials_parser.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  dirizada::parse::CredentialsParser::parseSeq(brod::fuzz::textOf(data, size));
  return 0;
}
