/*
 * Runs small hand-made parsers through `parse` and checks the resulting success or failure and its
 * text. The parsers are functions that share one `ParsingRun`: they read its index, then leave a
 * value or a failure in it for the next parser or for `parse`. In verbose mode they also record
 * messages and rule names, which end up in the failure's label and stack.
 */
#include "dirizada/core/shaded/quickfold/parsed.h"

#include <gtest/gtest.h>

#include "dirizada/core/shaded/origo/name.h"
#include "dirizada/core/shaded/quickfold/lowest_pri_sequencer.h"
#include "dirizada/core/shaded/quickfold/shared_package_defs.h"

namespace dirizada::core::shaded::quickfold {
namespace {

using internal::Msgs;

// A terminal parser for one literal, following the runtime's conventions.
Parser literal(std::string text) {
  // `text` is captured by copy, since the parser is run after `literal` has returned.
  return [text](ParsingRun& run) -> ParsingRun& {
    const std::int32_t start = run.index;
    // Near the end of the input the slice is cut short and simply compares unequal. Literals must
    // be ASCII here, because `text.size()` counts bytes while indexes count UTF-16 units.
    if (run.input->slice(start, start + static_cast<std::int32_t>(text.size())) == text) {
      run.freshSuccess(ParseValue::of(text), start + static_cast<std::int32_t>(text.size()));
    } else {
      run.freshFailure();
    }
    // The expectation is reported on success as well as on failure, at the index where the literal
    // began.
    if (run.verboseFailures) run.reportTerminalMsg(start, Msgs::fromFunction([text] { return "\"" + text + "\""; }));
    return run;
  };
}

// Two parsers in sequence, their values paired.
Parser sequence(Parser left, Parser right) {
  return [left, right](ParsingRun& run) -> ParsingRun& {
    left(run);
    // The right parser is skipped after a failure, so the run keeps the failure state that the
    // left one set.
    if (!run.isSuccess) return run;
    // The run holds a single value, which the right parser overwrites, so the left value is copied
    // out first.
    ParseValue first = run.successValue;
    right(run);
    if (run.isSuccess) run.successValue = LowestPriSequencer::sequencer1(first, run.successValue);
    return run;
  };
}

// A named rule that pushes its name when its body fails.
Parser named(const origo::Name& name, Parser body) {
  return [name, body](ParsingRun& run) -> ParsingRun& {
    // The start is saved before the body runs, because the body moves `run.index`.
    const std::int32_t start = run.index;
    body(run);
    if (run.verboseFailures) {
      run.reportAggregateMsg(Msgs::fromFunction([name] { return name.value; }), run.aggregateMsgs,
                             run.traceIndex > start);
      // Inner rules fail before the rules around them, so inserting at the front puts the
      // outermost rule first.
      if (!run.isSuccess) run.failureStack.insert(run.failureStack.begin(), {name.value, start});
    }
    return run;
  };
}

TEST(Parse, SucceedsWithTheValueAndEndIndex) {
  // "ab" ends at 2 and "c" at 3. The "d" is left unread, which still counts as success.
  Parsed result = parse("abcd", sequence(literal("ab"), literal("c")));
  ASSERT_TRUE(result.success());
  EXPECT_EQ(result.success()->index, 3);
  EXPECT_EQ(result.toString(), "Parsed.Success((ab,c), 3)");
  EXPECT_EQ(result.success()->value,
            LowestPriSequencer::sequencer1(ParseValue::of(std::string("ab")), ParseValue::of(std::string("c"))));
}

TEST(Parse, QuietFailuresNameOnlyThePosition) {
  Parsed result = parse("abc]defghijklmn", sequence(literal("abc"), literal("x")));
  ASSERT_TRUE(result.failure());
  EXPECT_EQ(result.failure()->label, "");
  // The failure is at index 3, shown as column 4, and the found text is cut to ten characters.
  EXPECT_EQ(result.failure()->msg(), "Position 1:4, found \"]defghijkl\"");
  EXPECT_EQ(result.toString(), "Parsed.Failure(Position 1:4, found \"]defghijkl\")");
  EXPECT_EQ(parse("ab", sequence(literal("ab"), literal("c"))).failure()->msg(), "Position 1:3, found \"\"");
}

TEST(Parse, VerboseFailuresNameTheExpectation) {
  Parsed result = parse("zzz", literal("x"), true);
  ASSERT_TRUE(result.failure());
  EXPECT_EQ(result.failure()->label, "\"x\"");
  EXPECT_EQ(result.failure()->msg(), "Expected \"x\":1:1, found \"zzz\"");

  Parsed ruled = parse("a\nb?", sequence(literal("a\n"), named(origo::Name("tail"), literal("bc"))), true);
  ASSERT_TRUE(ruled.failure());
  EXPECT_EQ(ruled.failure()->label, "\"bc\"");
  EXPECT_EQ(ruled.failure()->extra.stack, (ParsingRun::FailureStack{{"tail", 2}}));
  EXPECT_EQ(Parsed::Failure::formatStack(*ruled.failure()->extra.input, ruled.failure()->extra.stack), "tail:2:1");
}

TEST(Parse, StartsWhereAsked) {
  Parsed result = parse("xxab", literal("ab"), false, 2);
  ASSERT_TRUE(result.success());
  // The end index counts from the start of the whole input, not from the requested start: 2 + 2 =
  // 4.
  EXPECT_EQ(result.success()->index, 4);
}

TEST(Parsed, TextForms) {
  EXPECT_EQ(Parsed(Parsed::Success{ParseValue::of(7), 4}).toString(), "Parsed.Success(7, 4)");
  EXPECT_EQ(Parsed(Parsed::Success{ParseValue(), 0}).toString(), "Parsed.Success((), 0)");
  Parsed::Failure labelled{"x", 0, {ParserInput::fromString("abc"), {}}};
  EXPECT_EQ(labelled.msg(), "Expected x:1:1, found \"abc\"");
  // Stack entries are placed by their own indexes, so 1 gives 1:2 and 0 gives 1:1. The last
  // argument separately picks the found text, "bc".
  EXPECT_EQ(Parsed::Failure::formatMsg(*labelled.extra.input, {{"r", 1}, {"s", 0}}, 1),
            "Expected r:1:2 / s:1:1, found \"bc\"");
  const Parsed::Success one{ParseValue::of(1), 2};
  EXPECT_EQ(one, (Parsed::Success{ParseValue::of(1), 2}));
  EXPECT_NE(one, (Parsed::Success{ParseValue::of(1L), 2})) << "values of different types differ";
  EXPECT_NE(one, (Parsed::Success{ParseValue::of(1), 3}));
}

TEST(LowestPriSequencer, PairsTheValues) {
  ParseValue pair = LowestPriSequencer::sequencer1(ParseValue::of(1), ParseValue::of(std::string("a")));
  EXPECT_EQ(pair.toString(), "(1,a)");
  const auto* held = pair.get<std::pair<ParseValue, ParseValue>>();
  // `get` yields a pointer, so the test must stop here on null before the lines below dereference
  // it.
  ASSERT_TRUE(held);
  EXPECT_EQ(*held->first.get<int>(), 1);
  EXPECT_EQ(*held->second.get<std::string>(), "a");
}

TEST(OrigoName, IsItsText) {
  EXPECT_EQ(origo::Name("rule").toString(), "Name(rule)");
  EXPECT_EQ(origo::Name("rule"), origo::Name("rule"));
}

}  // namespace
}  // namespace dirizada::core::shaded::quickfold
