// The launcher's option parser, one argument a line.

#include "brod/internal/brod_cli_config.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  brod::fuzz::refusalsAllowed(
      [&] { brod::internal::BrodCliConfig::parse(brod::fuzz::linesOf(brod::fuzz::textOf(data, size))); });
  return 0;
}
