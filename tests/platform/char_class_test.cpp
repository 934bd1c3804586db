/*
 * Tables pin the character classes and the number parsers. The classes are checked for one UTF-16
 * code unit at a time, while the parsers and the word comparison take UTF-8 text, some of it
 * outside ASCII. In the parser tables an empty optional marks text that has to be refused,
 * malformed or out of range alike.
 */
#include "platform/char_class.h"

#include <gtest/gtest.h>

#include "platform/text.h"

namespace platform {
namespace {

TEST(CharClass, CharacterClassesOfOneCodeUnit) {
  struct Case {
    char16_t unit;
    // -1 stands for no decimal digit, so this one field gives the expected result of both
    // isDecimalDigit and decimalDigitValue.
    int digit;
    bool upper, lower;
    char16_t lowered;
  };
  const Case cases[] = {
      {u'7', 7, false, false, u'7'},
      {u'\u0663', 3, false, false, u'\u0663'},   // ARABIC-INDIC DIGIT THREE
      {u'\uFF10', 0, false, false, u'\uFF10'},   // FULLWIDTH DIGIT ZERO
      {u'\u00B2', -1, false, false, u'\u00B2'},  // SUPERSCRIPT TWO is no decimal digit
      {u'A', -1, true, false, u'a'},
      {u'z', -1, false, true, u'z'},
      {u'\u00C9', -1, true, false, u'\u00E9'},  // É
      {u'\u0130', -1, true, false, u'i'},       // İ lowers to a plain i
      {u'\u0100', -1, true, false, u'\u0101'},  // alternating case pairs
      {u'\u0101', -1, false, true, u'\u0101'},
      {u'\u2160', -1, true, false, u'\u2170'},  // ROMAN NUMERAL ONE: Other_Uppercase
      {u'\u00AA', -1, false, true, u'\u00AA'},  // FEMININE ORDINAL: Other_Lowercase
      {u'-', -1, false, false, u'-'},
      {char16_t(0xD83D), -1, false, false, char16_t(0xD83D)},  // a lone surrogate
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.unit));
    EXPECT_EQ(isDecimalDigit(c.unit), c.digit >= 0);
    EXPECT_EQ(decimalDigitValue(c.unit), c.digit);
    EXPECT_EQ(isUpperCase(c.unit), c.upper);
    EXPECT_EQ(isLowerCase(c.unit), c.lower);
    EXPECT_EQ(toLowerCase(c.unit), c.lowered);
  }
}

TEST(ParseInt, SignedDecimalWithinThe32BitRange) {
  // The limits are not symmetric: 2147483648 is refused, but with a minus it is INT32_MIN. The
  // escaped bytes are the UTF-8 of U+0661 and U+0662, the Arabic-Indic one and two, so the value
  // is 1 * 10 + 2 = 12.
  const std::pair<std::string_view, std::optional<std::int32_t>> cases[] = {
      {"0", 0},
      {"007", 7},
      {"+5", 5},
      {"-0", 0},
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"\xD9\xA1\xD9\xA2", 12},
      {"2147483648", {}},
      {"-2147483649", {}},
      {"99999999999", {}},
      {"", {}},
      {"-", {}},
      {"+", {}},
      {" 1", {}},
      {"1 ", {}},
      {"1_000", {}},
      {"+-1", {}},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(parseInt(text), value) << text;
}

TEST(DecodeInteger, JavaIntegerDecodeForms) {
  // The sign comes before the radix prefix, so "-#10" is -(1 * 16 + 0) and "0x-1" is refused. A
  // leading zero with more digits means octal: "010" is 8, "08" fails on its 8, and a lone "0" is
  // just zero.
  const std::pair<std::string_view, std::optional<std::int64_t>> cases[] = {
      {"10", 10},
      {"+10", 10},
      {"-10", -10},
      {"0x10", 16},
      {"0X1f", 31},
      {"#ff", 255},
      {"-#10", -16},
      {"010", 8},
      {"0", 0},
      {"-0", 0},
      {"2147483647", INT32_MAX},
      {"-0x80000000", INT32_MIN},
      {"2147483648", {}},
      {"-2147483649", {}},
      {"08", {}},
      {"0x", {}},
      {"", {}},
      {"-", {}},
      {"0x-1", {}},
      {"--1", {}},
      {" 1", {}},
      {"ten", {}},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(decodeInteger(text, INT32_MIN, INT32_MAX), value) << text;
  // The magnitude here is INT64_MAX + 1, so it is in range only with its minus sign; the same
  // digits without it are refused below.
  EXPECT_EQ(decodeInteger("-9223372036854775808", INT64_MIN, INT64_MAX), INT64_MIN);
  EXPECT_EQ(decodeInteger("0x7fffffffffffffff", INT64_MIN, INT64_MAX), INT64_MAX);
  EXPECT_EQ(decodeInteger("9223372036854775808", INT64_MIN, INT64_MAX), std::nullopt);
}

TEST(ToHexString, LowerCaseWithoutLeadingZeros) {
  const std::pair<std::uint64_t, std::string_view> cases[] = {
      {0, "0"}, {9, "9"}, {255, "ff"}, {0x1000, "1000"}, {UINT64_MAX, "ffffffffffffffff"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(toHexString(value), text) << value;
}

TEST(CharClass, EqualsIgnoreCaseWord) {
  // U+017F, the long s, has S as its upper case, so it matches the s of "false" although lowering
  // leaves it unchanged. Only that row is compared with "false".
  const std::pair<std::string_view, bool> cases[] = {
      {"true", true}, {"TRUE", true}, {"tRuE", true},       {"true ", false},
      {"tru", false}, {"", false},    {"fal\u017Fe", true},
  };
  for (const auto& [text, equal] : cases) {
    const std::u16string_view word = text.starts_with("fal") ? u"false" : u"true";
    EXPECT_EQ(equalsIgnoreCaseWord(text, word), equal) << text;
  }
  EXPECT_TRUE(equalsIgnoreCaseWord("1", u"1"));
}

}  // namespace
}  // namespace platform
