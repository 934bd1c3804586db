/*
 * Table-driven checks of the readers that turn command-line tokens into typed values. A reader
 * takes a list of tokens and gives an Outcome holding either a value or an error text, so a bad
 * token shows up as a string to compare, not as an exception to catch. The readers for single
 * values are shared instances; the option, sequence, map and leftover readers are built around
 * them and pass their errors on unchanged. Many expected errors begin with a Java exception class
 * name, so the wording is checked letter for letter.
 */
#include "flagwise/tokens_reader.h"

#include <gtest/gtest.h>

#include "signatures.h"

namespace flagwise {
namespace {

// Folds both outcomes into one string, so a table can hold success and failure in the same column.
// The value itself is dropped: "ok" doesn't say what was read, and tests that care check value()
// separately.
template <typename T>
std::string describe(const Outcome<T>& outcome) {
  return outcome.isSuccess() ? "ok" : "error: " + outcome.error();
}

TEST(IntRead, ParsesSigned32BitDecimalsOfAnyScript) {
  struct Case {
    std::string token;
    std::optional<int> value;
  };
  // An empty value means the token must be refused. The limits are tested from both sides:
  // 2147483647 is read, 2147483648 is one too many and fails instead of wrapping round.
  const Case cases[] = {
      {"007", 7},
      {"+5", 5},
      {"-2147483648", INT32_MIN},
      {"2147483647", INT32_MAX},
      {"\xD9\xA3", 3},                   // ARABIC-INDIC DIGIT THREE
      {"\xEF\xBC\x91\xEF\xBC\x92", 12},  // FULLWIDTH ONE, TWO
      {"2147483648", {}},
      {"-2147483649", {}},
      {"-", {}},
      {"+", {}},
      {" 1", {}},
      {"1 ", {}},
      {"", {}},
      {"1.5", {}},
      {"0x10", {}},
      {"--1", {}},
  };
  for (const Case& c : cases) {
    const Outcome<int> read = IntRead::instance()->read({c.token});
    if (c.value) {
      // ASSERT and not EXPECT, because the next line takes the value, which a failed outcome
      // doesn't have. It ends the whole test, so later cases don't run.
      ASSERT_TRUE(read.isSuccess()) << c.token << ": " << read.error();
      EXPECT_EQ(read.value(), *c.value) << c.token;
    } else {
      // The token is quoted exactly as given, so " 1" keeps its blank in the message.
      EXPECT_EQ(describe(read), "error: java.lang.NumberFormatException: For input string: \"" + c.token + "\"");
    }
  }
}

TEST(BooleanRead, AcceptsTrueAndFalseInAnyCase) {
  const std::pair<std::string, std::string> cases[] = {
      {"true", "ok"},
      {"TRUE", "ok"},
      {"False", "ok"},
      {"fal\xC5\xBF"
       "e",
       "ok"},  // long s upper-cases to S, as Java's equalsIgnoreCase sees it
      {"1", "error: java.lang.IllegalArgumentException: For input string: \"1\""},
      {"yes", "error: java.lang.IllegalArgumentException: For input string: \"yes\""},
      {"", "error: java.lang.IllegalArgumentException: For input string: \"\""},
      {"truee", "error: java.lang.IllegalArgumentException: For input string: \"truee\""},
  };
  for (const auto& [token, expected] : cases) {
    EXPECT_EQ(describe(BooleanRead::instance()->read({token})), expected) << token;
  }
  // The table above can't tell true from false, as both give "ok", so the values are checked here.
  EXPECT_TRUE(BooleanRead::instance()->read({"TRUE"}).value());
  EXPECT_FALSE(BooleanRead::instance()->read({"False"}).value());
}

TEST(SimpleReaders, LookOnlyAtTheLastToken) {
  EXPECT_EQ(StringRead::instance()->read({"a", "b"}).value(), "b");
  // "abc" is no number, yet the read succeeds because it isn't the last token. Further down {"5",
  // "x"} fails although "5" alone would do.
  EXPECT_EQ(IntRead::instance()->read({"abc", "5"}).value(), 5);
  const OptionRead<int> optionalInt(IntRead::instance());
  EXPECT_EQ(optionalInt.read({"abc", "5"}).value(), 5);
  // No tokens is a success without a value, which fits allowEmpty() being true for this reader.
  EXPECT_EQ(optionalInt.read({}).value(), std::nullopt);
  EXPECT_EQ(describe(optionalInt.read({"5", "x"})), "error: java.lang.NumberFormatException: For input string: \"x\"");
  EXPECT_EQ(OptionRead<std::string>(StringRead::instance()).read({"x"}).value(), "x");
}

TEST(SeqRead, KeepsEveryTokenInOrderAndStopsAtTheFirstFailure) {
  const SeqRead<std::string> strings(StringRead::instance());
  EXPECT_EQ(strings.read({}).value(), std::vector<std::string>{});
  EXPECT_EQ(strings.read({"a", "b", "a"}).value(), (std::vector<std::string>{"a", "b", "a"}));
  const SeqRead<int> ints(IntRead::instance());
  // "y" is bad too, but the error names "x" alone.
  EXPECT_EQ(describe(ints.read({"1", "x", "y"})), "error: java.lang.NumberFormatException: For input string: \"x\"");
}

TEST(MapRead, SplitsAtTheFirstEqualsSign) {
  using Entries = std::map<std::string, std::string>;
  const MapRead<std::string, std::string> map(StringRead::instance(), StringRead::instance());
  // Entries expected to fail on the format hold nullopt. A repeated key keeps its last value, so
  // "a=1" then "a=3" leaves a as 3. Only a missing equals sign is an error: "=" gives an empty key
  // with an empty value, while "" is refused. One bad token fails the whole list, as "abc" does
  // before "x=1".
  const std::pair<std::vector<std::string>, std::optional<Entries>> cases[] = {
      {{}, Entries{}},
      {{"a=1", "b=2", "a=3"}, Entries{{"a", "3"}, {"b", "2"}}},
      {{"a=b=c"}, Entries{{"a", "b=c"}}},
      {{"a="}, Entries{{"a", ""}}},
      {{"=b"}, Entries{{"", "b"}}},
      {{"="}, Entries{{"", ""}}},
      {{"abc"}, std::nullopt},
      {{""}, std::nullopt},
      {{"abc", "x=1"}, std::nullopt},
  };
  for (const auto& [tokens, expected] : cases) {
    const Outcome<Entries> read = map.read(tokens);
    if (expected) {
      EXPECT_EQ(read.value(), *expected) << ::testing::PrintToString(tokens);
    } else {
      EXPECT_EQ(describe(read), "error: parameter must be in k=v format") << ::testing::PrintToString(tokens);
    }
  }
  // The key is read before the value, and a key failure stops there.
  const MapRead<int, int> ints(IntRead::instance(), IntRead::instance());
  EXPECT_EQ(describe(ints.read({"k=v"})), "error: java.lang.NumberFormatException: For input string: \"k\"");
  // The key 1 parses here, so the failure comes from the value. In the case before, both halves
  // are bad and only "k" is reported.
  EXPECT_EQ(describe(ints.read({"1=v"})), "error: java.lang.NumberFormatException: For input string: \"v\"");
}

TEST(LeftoverRead, ReadsEveryTokenAndReportsTheFirstFailure) {
  const LeftoverRead<std::string> strings(StringRead::instance());
  EXPECT_EQ(strings.read({}).value(), Leftover<std::string>{});
  // A leading dash means nothing to this reader: "-b" is kept as it stands, in its place.
  EXPECT_EQ(strings.read({"a", "-b", "c"}).value(), (Leftover<std::string>{{"a", "-b", "c"}}));
  const LeftoverRead<int> ints(IntRead::instance());
  EXPECT_EQ(describe(ints.read({"1", "x", "y"})), "error: java.lang.NumberFormatException: For input string: \"x\"");
}

TEST(Readers, KindsAndShortNames) {
  const MapRead<int, int> intMap(IntRead::instance(), IntRead::instance());
  EXPECT_EQ(OptionRead<int>(IntRead::instance()).shortName(), "int");
  EXPECT_EQ(SeqRead<std::string>(StringRead::instance()).shortName(), "str");
  EXPECT_EQ(intMap.shortName(), "k=v");
  EXPECT_EQ(BooleanRead::instance()->shortName(), "bool");
  EXPECT_EQ(LeftoverRead<std::string>(StringRead::instance()).shortName(), "str");
  const LeftoverRead<std::string> leftover(StringRead::instance());
  EXPECT_EQ(leftover.kind(), ReaderKind::kLeftover);
  EXPECT_TRUE(leftover.isLeftover());
  EXPECT_EQ(leftover.simple(), nullptr);
  // Compared by address: the reader hands back itself and not a copy. A flag reader has no short
  // name and gives null, so callers must check before using the result.
  EXPECT_EQ(leftover.shortNamed(), &leftover);
  EXPECT_EQ(FlagRead::instance()->kind(), ReaderKind::kFlag);
  EXPECT_FALSE(FlagRead::instance()->isLeftover());
  EXPECT_EQ(FlagRead::instance()->shortNamed(), nullptr);
  EXPECT_EQ(intMap.kind(), ReaderKind::kSimple);
  EXPECT_EQ(intMap.simple(), &intMap);
  EXPECT_FALSE(StringRead::instance()->allowEmpty());
  EXPECT_TRUE(OptionRead<int>(IntRead::instance()).allowEmpty());
  EXPECT_FALSE(OptionRead<int>(IntRead::instance()).alwaysRepeatable());
  EXPECT_TRUE(intMap.alwaysRepeatable());
}

TEST(TryEither, TurnsAnyRaisedFailureIntoItsDescription) {
  EXPECT_EQ(TokensReader::tryEither<int>([] { return 3; }).value(), 3);
  // The return type is spelled out because a lambda that only throws would be deduced as returning
  // void.
  EXPECT_EQ(TokensReader::tryEither<int>([]() -> int { throw platform::Failure("x.Boom", "bang"); }).error(),
            "x.Boom: bang");
  // Without a message the class name stands alone, with no colon after it.
  EXPECT_EQ(TokensReader::tryEither<int>([]() -> int { throw platform::Failure("x.Boom", std::nullopt); }).error(),
            "x.Boom");
}

}  // namespace
}  // namespace flagwise
