/*
 * Updates the shared run as parsers succeed, fail and report expectations. A parser first sets its
 * outcome with one of the fresh calls and then reports, because the report methods read isSuccess,
 * index and cut to decide what to keep. Terminal, aggregate and repetition reports all end in
 * reportParseMsg0.
 */
#include "dirizada/core/shaded/quickfold/parsing_run.h"

#include "dirizada/core/shaded/quickfold/internal/util.h"

namespace dirizada::core::shaded::quickfold {

ParsingRun::ParsingRun(std::shared_ptr<const IndexedParserInput> input, std::int32_t startIndex,
                       std::int32_t traceIndex, bool verboseFailures)
    : input(std::move(input)),
      startIndex(startIndex),
      traceIndex(traceIndex),
      index(startIndex),
      verboseFailures(verboseFailures) {}

ParsingRun& ParsingRun::freshSuccess(ParseValue value, std::int32_t endIndex) {
  isSuccess = true;
  successValue = std::move(value);
  index = endIndex;
  return *this;
}

ParsingRun& ParsingRun::freshSuccessUnit(std::int32_t endIndex) { return freshSuccess(ParseValue(), endIndex); }

// The index stays where the run stood, and that becomes the failure position. Without verbose
// failures the earlier message and stack are left untouched.
ParsingRun& ParsingRun::freshFailure() {
  if (verboseFailures) {
    lastFailureMsg.reset();
    failureStack.clear();
  }
  isSuccess = false;
  return *this;
}

void ParsingRun::reportTerminalMsg(std::int32_t start, const Msgs& expectation) {
  // Collected only for a failure standing exactly at traceIndex, with the new expectation placed
  // in front to keep the list newest first.
  if (!isSuccess && index == traceIndex) terminalMsgs = expectation + terminalMsgs;
  // A terminal that starts before traceIndex records empty lists, which also clears what the
  // previous parser left.
  if (traceIndex <= start) {
    reportParseMsg0(expectation, expectation, false, true);
  } else {
    reportParseMsg0(Msgs::empty(), Msgs::empty(), false, false);
  }
}

void ParsingRun::reportAggregateMsg(const Msgs& shortMsgs, const Msgs& aggregate, bool force) {
  reportParseMsg0(shortMsgs, aggregate, force, !aggregate.isEmpty());
}

void ParsingRun::reportParseMsg0(const Msgs& shortMsgs, const Msgs& aggregate, bool force, bool setShort) {
  // The first report after a failure sets the label, and reports from enclosing parsers leave it
  // alone until it is reset.
  if (!isSuccess && !lastFailureMsg) lastFailureMsg = shortMsgs;
  shortMsg = setShort ? shortMsgs : Msgs::empty();
  if (force) {
    // A forced aggregate is kept whatever the outcome, cut or position.
    aggregateMsgs = aggregate;
  } else if (!cut && !isSuccess && index >= traceIndex) {
    // For an uncut failure at or past traceIndex, the short text replaces the detailed aggregate.
    // It reads shortMsg, so that must be assigned first, and it is empty when setShort is false.
    aggregateMsgs = shortMsg;
  } else {
    aggregateMsgs = aggregate;
  }
}

namespace internal {

void reportParseMsgInRep(std::int32_t minimum, ParsingRun& run, const Msgs& separator, const Msgs& element,
                         const std::optional<Msgs>& previousAggregate, bool precut) {
  // With precut the run's current aggregate is taken, which must happen before the report below
  // overwrites it.
  const Msgs newAggregate = precut ? run.aggregateMsgs : Util::joinBinOp(separator, element);
  const Msgs shortMsgs = Msgs::fromFunction([element, minimum] {
    // Appended piece by piece: GCC 12 warns falsely on the chained operator+ here.
    std::string text = element.render();
    text += ".rep";
    if (minimum != 0) {
      text += '(';
      text += std::to_string(minimum);
      text += ')';
    }
    return text;
  });
  // The new expectation goes in front of the previous one, keeping the newest first.
  const Msgs aggregate = previousAggregate ? newAggregate + *previousAggregate : newAggregate;
  run.reportAggregateMsg(shortMsgs, aggregate, false);
}

}  // namespace internal
}  // namespace dirizada::core::shaded::quickfold
