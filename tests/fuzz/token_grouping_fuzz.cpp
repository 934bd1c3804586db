// Token grouping over the launcher's own signatures: the first byte picks
// the grouping settings, and the rest is one argument a line.

#include "brod/internal/brod_cli_config.h"
#include "flagwise/token_grouping.h"
#include "flagwise/util.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t settings = data[0];
  const flagwise::NameMapper nameMapper =
      settings & 8 ? flagwise::NameMapper(flagwise::Util::nullNameMapper) : flagwise::Util::kebabCaseNameMapper;
  flagwise::TokenGrouping::groupArgs(brod::fuzz::linesOf(brod::fuzz::textOf(data + 1, size - 1)),
                                     brod::internal::BrodCliConfig::parser().main.flattenedArgSigs(), settings & 1,
                                     settings & 2, settings & 4, nameMapper);
  return 0;
}
