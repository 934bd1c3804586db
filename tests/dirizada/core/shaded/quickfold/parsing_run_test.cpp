/*
 * Drives a parse run by hand, without a grammar, and checks how it records outcomes and error
 * messages. The tests put a run into a chosen state by setting its index, cut and success fields,
 * call one reporting method, then read the message fields back. Outcome methods must come before
 * reporting ones, because what gets recorded depends on whether the run is failing, whether it is
 * committed and where it stands relative to the trace index. The last tests do the same for the
 * free function that reports on repetitions.
 */
#include "dirizada/core/shaded/quickfold/parsing_run.h"

#include <gtest/gtest.h>

namespace dirizada::core::shaded::quickfold {
namespace {

using internal::Msgs;

// The lambda captures the text by value because it can be called after this function has returned,
// when the parameter no longer exists.
Msgs msg(std::string text) {
  return Msgs::fromFunction([text] { return text; });
}

// Creates the run at position 0 and then moves only the index, so startIndex stays 0 whatever
// index is asked for. The run is verbose, and the default trace index of -1 leaves it untraced.
ParsingRun runAt(std::int32_t index, std::int32_t traceIndex = -1) {
  ParsingRun run(ParserInput::fromString("abcdef"), 0, traceIndex, true);
  run.index = index;
  return run;
}

TEST(ParsingRun, StartsWithTheCreationValues) {
  ParsingRun run(ParserInput::fromString("xyz"), 2, -1, false);
  EXPECT_EQ(run.index, 2);
  EXPECT_EQ(run.startIndex, 2);
  EXPECT_TRUE(run.isSuccess);
  EXPECT_TRUE(run.cut);
  EXPECT_TRUE(run.successValue.isUnit());
  EXPECT_FALSE(run.lastFailureMsg);
  EXPECT_FALSE(run.noDropBuffer);
  EXPECT_TRUE(run.aggregateMsgs.isEmpty());
}

TEST(ParsingRun, FreshOutcomes) {
  ParsingRun run = runAt(1);
  run.freshSuccess(ParseValue::of(7), 4);
  EXPECT_TRUE(run.isSuccess);
  EXPECT_EQ(run.index, 4);
  EXPECT_EQ(*run.successValue.get<int>(), 7);

  // A label and a stack entry are planted first, so that the checks below show the failure
  // clearing them and not merely finding them empty. The index must stay at 4, where the success
  // left it.
  run.lastFailureMsg = msg("old");
  run.failureStack.push_back({"rule", 0});
  run.freshFailure();
  EXPECT_FALSE(run.isSuccess);
  EXPECT_EQ(run.index, 4);
  EXPECT_FALSE(run.lastFailureMsg);
  EXPECT_TRUE(run.failureStack.empty());

  ParsingRun quiet(ParserInput::fromString("a"), 0, -1, false);
  quiet.lastFailureMsg = msg("kept");
  quiet.freshFailure();
  EXPECT_TRUE(quiet.lastFailureMsg) << "only verbose runs forget the label";
}

TEST(ReportParseMsg0, SetsTheLabelOnlyOnceWhileFailing) {
  ParsingRun run = runAt(0);
  run.reportParseMsg0(msg("while ok"), msg("agg"), false, true);
  EXPECT_FALSE(run.lastFailureMsg);

  // The report made while the run was succeeding left no label. From here the run is failing, so
  // the first report sets the label and the second must not replace it.
  run.freshFailure();
  const Msgs first = msg("first");
  run.reportParseMsg0(first, msg("agg"), false, true);
  run.reportParseMsg0(msg("second"), msg("agg"), false, true);
  EXPECT_EQ(run.lastFailureMsg, first);
}

// An uncommitted failure at or past the trace index takes the short message as its aggregate,
// unless the caller forces the given one. In the last row index 1 lies before trace index 3, so
// the given aggregate is kept although cut and success are both false.
TEST(ReportParseMsg0, ChoosesTheAggregate) {
  const Msgs shortMsgs = msg("short");
  const Msgs aggregate = msg("aggregate");
  struct Case {
    bool cut;
    bool success;
    std::int32_t index;
    std::int32_t traceIndex;
    bool force;
    bool setShort;
    Msgs expected;
  };
  for (const Case& c : std::vector<Case>{
           {true, false, 0, -1, false, true, aggregate},        // committed: the given aggregate
           {false, false, 0, -1, false, true, shortMsgs},       // uncommitted failure: the short one
           {false, false, 0, -1, false, false, Msgs::empty()},  // ... which may be empty
           {false, false, 0, -1, true, true, aggregate},        // forced
           {false, true, 0, -1, false, true, aggregate},        // success
           {false, false, 1, 3, false, true, aggregate},        // before the trace index
       }) {
    ParsingRun run = runAt(c.index, c.traceIndex);
    // A new run starts out committed and successful, so both flags have to be overwritten before
    // the report reads them.
    run.cut = c.cut;
    run.isSuccess = c.success;
    run.reportParseMsg0(shortMsgs, aggregate, c.force, c.setShort);
    EXPECT_EQ(run.aggregateMsgs, c.expected);
    EXPECT_EQ(run.shortMsg, c.setShort ? shortMsgs : Msgs::empty());
  }
}

TEST(ReportAggregateMsg, KeepsTheShortOnlyWithAnAggregate) {
  ParsingRun run = runAt(0);
  // With an empty aggregate the short message is dropped too, so a caller cannot leave a short
  // message standing alone.
  run.reportAggregateMsg(msg("s"), Msgs::empty(), false);
  EXPECT_TRUE(run.shortMsg.isEmpty());
  const Msgs shortMsgs = msg("s");
  run.reportAggregateMsg(shortMsgs, msg("a"), false);
  EXPECT_EQ(run.shortMsg, shortMsgs);
}

TEST(ReportTerminalMsg, RecordsTheExpectation) {
  const Msgs expectation = msg("\"x\"");
  ParsingRun untraced = runAt(2);
  untraced.freshFailure();
  untraced.reportTerminalMsg(2, expectation);
  EXPECT_EQ(untraced.shortMsg, expectation);
  EXPECT_EQ(untraced.aggregateMsgs, expectation);
  EXPECT_EQ(untraced.lastFailureMsg, expectation);
  // Terminals are collected only when tracing: with trace index -1 the expectation reaches the
  // short message, the aggregate and the label, but not this list.
  EXPECT_TRUE(untraced.terminalMsgs.isEmpty());

  ParsingRun traced = runAt(2, 2);
  traced.freshFailure();
  const Msgs older = msg("older");
  traced.terminalMsgs = older;
  traced.reportTerminalMsg(2, expectation);
  // The new expectation goes in front of the older ones, and those are kept.
  EXPECT_EQ(traced.terminalMsgs, expectation + older);
  EXPECT_EQ(traced.shortMsg, expectation);

  // Index 1 is before trace index 2, so nothing is recorded, even though the run is failing.
  ParsingRun before = runAt(1, 2);
  before.freshFailure();
  before.reportTerminalMsg(1, expectation);
  EXPECT_TRUE(before.terminalMsgs.isEmpty());
  EXPECT_TRUE(before.shortMsg.isEmpty());
  EXPECT_TRUE(before.aggregateMsgs.isEmpty());
}

TEST(ReportParseMsgInRep, NamesTheRepetitionAndItsMinimum) {
  // A minimum of 0 adds no suffix to the name, while a minimum of 1 is shown in parentheses.
  for (auto [minimum, expected] : std::vector<std::pair<int, std::string>>{{0, "x.rep"}, {1, "x.rep(1)"}}) {
    ParsingRun run = runAt(0);
    run.freshFailure();
    const Msgs element = msg("x");
    internal::reportParseMsgInRep(minimum, run, Msgs::empty(), element, std::nullopt, false);
    EXPECT_EQ(run.shortMsg.render(), expected);
    EXPECT_EQ(run.lastFailureMsg->render(), expected);
    EXPECT_EQ(run.aggregateMsgs, element) << "a committed run keeps the element's expectation";
  }
}

TEST(ReportParseMsgInRep, AddsThePreviousAggregateAndHonoursPrecut) {
  ParsingRun run = runAt(0);
  const Msgs element = msg("e");
  const Msgs previous = msg("p");
  // The separator and the element are joined in sequence, and the previous aggregate becomes an
  // alternative to that sequence, which gives "(p | sep ~ e)".
  internal::reportParseMsgInRep(0, run, msg("sep"), element, previous, false);
  EXPECT_EQ(run.aggregateMsgs.render(), "(p | sep ~ e)");

  const Msgs current = msg("current");
  // A known aggregate is put in place so that the precut call, whose last argument is true, can be
  // seen to leave it alone.
  run.aggregateMsgs = current;
  internal::reportParseMsgInRep(0, run, msg("sep"), element, std::nullopt, true);
  EXPECT_EQ(run.aggregateMsgs, current);
}

}  // namespace
}  // namespace dirizada::core::shaded::quickfold
