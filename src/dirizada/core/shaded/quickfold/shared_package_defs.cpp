/*
 * Runs a parser over a text. The text becomes an input, a new run carries the state through the
 * parser, and the finished run is converted to a Parsed.
 */
#include "dirizada/core/shaded/quickfold/shared_package_defs.h"

namespace dirizada::core::shaded::quickfold {

Parsed parse(std::string_view text, const Parser& parser, bool verboseFailures, std::int32_t startIndex) {
  const ParsingRun run = parseInputRaw(ParserInput::fromString(text), parser, verboseFailures, startIndex, -1);
  return Parsed::fromParsingRun(run);
}

ParsingRun parseInputRaw(std::shared_ptr<const IndexedParserInput> input, const Parser& parser, bool verboseFailures,
                         std::int32_t startIndex, std::int32_t traceIndex) {
  ParsingRun run(std::move(input), startIndex, traceIndex, verboseFailures);
  // The returned reference is ignored because the outcome is read from this run.
  parser(run);
  return run;
}

}  // namespace dirizada::core::shaded::quickfold
