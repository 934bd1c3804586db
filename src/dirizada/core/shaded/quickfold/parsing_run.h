#pragma once
// The one mutable record of a parse run, shared by every parser of a
// grammar: each parser reads the position, advances or fails, records what it
// expected (only with verbose failures on) and leaves its outcome here for
// the next parser instead of allocating results.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dirizada/core/shaded/quickfold/internal/msgs.h"
#include "dirizada/core/shaded/quickfold/parse_value.h"
#include "dirizada/core/shaded/quickfold/parser_input.h"

namespace dirizada::core::shaded::quickfold {

class ParsingRun {
 public:
  using Msgs = internal::Msgs;
  /// (rule name, start index), newest first.
  using FailureStack = std::vector<std::pair<std::string, std::int32_t>>;

  ParsingRun(std::shared_ptr<const IndexedParserInput> input, std::int32_t startIndex, std::int32_t traceIndex,
             bool verboseFailures);

  std::shared_ptr<const IndexedParserInput> input;
  std::int32_t startIndex;
  /// Where terminal expectations are collected; -1 for none.
  std::int32_t traceIndex;
  Msgs terminalMsgs;
  Msgs aggregateMsgs;
  Msgs shortMsg;
  /// The first short expectation recorded while failing: the failure's label.
  std::optional<Msgs> lastFailureMsg;
  FailureStack failureStack;
  bool isSuccess = true;
  std::int32_t index;
  bool cut = true;
  ParseValue successValue;
  bool verboseFailures;
  /// Set while a parser needs the text it consumed to stay available.
  bool noDropBuffer = false;

  ParsingRun& freshSuccess(ParseValue value, std::int32_t endIndex);
  ParsingRun& freshSuccessUnit(std::int32_t endIndex);
  /// Clears the success flag; in verbose mode first forgets the label and stack.
  ParsingRun& freshFailure();

  /// Records a terminal parser's expectation.
  void reportTerminalMsg(std::int32_t start, const Msgs& expectation);
  /// Records a composite parser's expectation; the short one is kept only
  /// when `aggregate` has items.
  void reportAggregateMsg(const Msgs& shortMsgs, const Msgs& aggregate, bool force);
  /// The step under both: sets the label once while failing, then the short
  /// and aggregate expectations.
  void reportParseMsg0(const Msgs& shortMsgs, const Msgs& aggregate, bool force, bool setShort);
};

/// A parser of the grammar: it updates the run and returns it.
using Parser = std::function<ParsingRun&(ParsingRun&)>;

namespace internal {

/// Records the expectation of a repetition whose next element failed: the
/// short text is the element's, ".rep" and, for a non-zero minimum, "(min)".
void reportParseMsgInRep(std::int32_t minimum, ParsingRun& run, const Msgs& separator, const Msgs& element,
                         const std::optional<Msgs>& previousAggregate, bool precut);

}  // namespace internal
}  // namespace dirizada::core::shaded::quickfold
