#pragma once
// Running a grammar over a text.

#include <cstdint>
#include <memory>
#include <string_view>

#include "dirizada/core/shaded/quickfold/parsed.h"
#include "dirizada/core/shaded/quickfold/parsing_run.h"

namespace dirizada::core::shaded::quickfold {

/// Runs `parser` over the whole text from `startIndex`, without tracing.
Parsed parse(std::string_view text, const Parser& parser, bool verboseFailures = false, std::int32_t startIndex = 0);
/// Creates the run with its starting values and applies `parser` to it.
ParsingRun parseInputRaw(std::shared_ptr<const IndexedParserInput> input, const Parser& parser, bool verboseFailures,
                         std::int32_t startIndex, std::int32_t traceIndex);

}  // namespace dirizada::core::shaded::quickfold
