/*
 * Checks how parser input turns indexes into text and positions. Text arrives as UTF-8, but
 * indexes, lengths and columns count UTF-16 units, and slices come back as UTF-8.
 */
#include "dirizada/core/shaded/quickfold/parser_input.h"

#include <gtest/gtest.h>

namespace dirizada::core::shaded::quickfold {
namespace {

TEST(IndexedParserInput, RendersOneBasedPositions) {
  struct Case {
    std::string text;
    std::int32_t index;
    std::string expected;
  };
  for (const Case& c : std::vector<Case>{{"", 0, "1:1"},
                                         {"a\r\nb", 3, "2:1"},
                                         {"a\r\nb", 2, "1:3"},
                                         {"a\n", 2, "2:1"},
                                         {"a\n", 1, "1:2"},
                                         {"ab", 5, "1:6"},
                                         {"x\ny\nzz", 5, "3:2"},
                                         {"\xC3\xA9\xC3\xA9x", 2, "1:3"}}) {
    EXPECT_EQ(ParserInput::fromString(c.text)->prettyIndex(c.index), c.expected) << c.text << " @" << c.index;
  }
}

TEST(IndexedParserInput, SlicesWithinTheText) {
  auto input = ParserInput::fromString("abcde");
  // Bounds are clamped to the text, so 13 acts as 5 and, below, -2 acts as 0. Reversed bounds give
  // an empty slice.
  EXPECT_EQ(input->slice(3, 13), "de");
  EXPECT_EQ(input->slice(5, 15), "");
  EXPECT_EQ(input->slice(-2, 2), "ab");
  EXPECT_EQ(input->slice(3, 3), "");
  EXPECT_EQ(input->slice(4, 1), "");
  EXPECT_EQ(ParserInput::fromString("\xC3\xA9t\xC3\xA9")->slice(1, 3), "t\xC3\xA9");
}

TEST(IndexedParserInput, CountsUtf16UnitsAndComparesByText) {
  auto input = ParserInput::fromString("a\xC3\xA9\xF0\x9F\x98\x80");
  // The units are 1 for "a", 1 for the accented letter and 2 for the surrogate pair.
  EXPECT_EQ(input->length(), 4);
  EXPECT_EQ(input->apply(1), u'\u00e9');
  EXPECT_TRUE(input->isReachable(3));
  // An index equal to the length is already out of reach.
  EXPECT_FALSE(input->isReachable(4));
  EXPECT_EQ(*ParserInput::fromString("t"), *ParserInput::fromString("t"));
  EXPECT_EQ(ParserInput::fromString("t")->toString(), "IndexedParserInput(t)");
}

}  // namespace
}  // namespace dirizada::core::shaded::quickfold
