/*
 * Pins down text helpers: finding where lines start, quoting strings, and rendering parser
 * messages. Messages are lists of lazily computed items that compare by identity but drop
 * duplicates by text when rendered. The tests therefore build them through `msg`, and keep a
 * variable wherever the same item must be met again.
 */
#include "dirizada/core/shaded/quickfold/internal/util.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/case_name.h"

namespace dirizada::core::shaded::quickfold::internal {
namespace {

struct LineCase {
  std::string name;
  std::u16string text;
  std::vector<std::int32_t> starts;
};

class LineNumberLookupTest : public testing::TestWithParam<LineCase> {};

TEST_P(LineNumberLookupTest, ListsLineStarts) { EXPECT_EQ(Util::lineNumberLookup(GetParam().text), GetParam().starts); }

// A "\r\n" or "\n\r" pair ends one line, while two equal characters end two. In "\n\r\n" the first
// two characters pair up, so a line starts at 2, and the remaining "\n" starts another at 3. A
// final line end still opens an empty last line.
INSTANTIATE_TEST_SUITE_P(Texts, LineNumberLookupTest,
                         testing::Values(LineCase{"empty", u"", {0}}, LineCase{"crlf", u"a\r\nb", {0, 3}},
                                         LineCase{"lfcr", u"a\n\rb", {0, 3}},
                                         LineCase{"lf_cr_lf", u"\n\r\n", {0, 2, 3}},
                                         LineCase{"final_lf", u"a\n", {0, 2}},
                                         LineCase{"lone_cr_then_cr", u"a\r\rb", {0, 2, 3}},
                                         LineCase{"no_line_end", u"abc", {0}}),
                         testing_support::CaseName{});

TEST(Literalize, QuotesAndEscapes) {
  EXPECT_EQ(Util::literalize("\t", false), "\"\\t\"");
  EXPECT_EQ(Util::literalize("", false), "\"\"");
  EXPECT_EQ(Util::literalize("\b\n\f\r\"\\", false), "\"\\b\\n\\f\\r\\\"\\\\\"");
  EXPECT_EQ(Util::literalize("\x01\x1f", false), "\"\\u0001\\u001f\"");
  EXPECT_EQ(Util::literalize("a~ \x7f", false), "\"a~ \x7f\"");
  EXPECT_EQ(Util::literalize("\xC3\xA9", false), "\"\xC3\xA9\"");
  // With the flag set, characters above '~' become escapes too; without it, 0x7f and "\xC3\xA9"
  // stay as they are.
  EXPECT_EQ(Util::literalize("\xC3\xA9\x7f", true), "\"\\u00e9\\u007f\"");
  EXPECT_EQ(Util::literalize("\xF0\x9F\x98\x80", false), "\"\xF0\x9F\x98\x80\"");
  // A character beyond 16 bits is escaped as its two UTF-16 surrogates, not as one code.
  EXPECT_EQ(Util::literalize("\xF0\x9F\x98\x80", true), "\"\\ud83d\\ude00\"");
}

// Every call makes a new item, so two results with the same text are unequal. The text is captured
// by value because the function runs after this call has returned.
Msgs msg(std::string text) {
  return Msgs::fromFunction([text] { return text; });
}

TEST(Parenthize, RendersOldestFirstWithoutDuplicates) {
  EXPECT_EQ(msg("A").render(), "A");
  EXPECT_EQ((msg("B") + msg("A")).render(), "(A | B)");
  EXPECT_EQ((msg("A") + msg("A")).render(), "A");
  // Rendering goes from right to left: C, A, B, A is read as A, B, A, C, and the second A is
  // dropped.
  EXPECT_EQ((msg("C") + msg("A") + msg("B") + msg("A")).render(), "(A | B | C)");
  EXPECT_EQ(Msgs::empty().render(), "()");
}

TEST(JoinBinOp, JoinsOnlyTwoNonEmptySides) {
  const Msgs left = msg("a");
  const Msgs right = msg("b");
  // An empty side adds no separator and the other side comes back with its own items, which the
  // comparison by identity confirms.
  EXPECT_EQ(Util::joinBinOp(Msgs::empty(), right), right);
  EXPECT_EQ(Util::joinBinOp(left, Msgs::empty()), left);
  EXPECT_EQ(Util::joinBinOp(left, right).render(), "a ~ b");
  // The result "(y | x)" shows that the order is reversed, not sorted.
  EXPECT_EQ(Util::joinBinOp(msg("x") + msg("y"), right).render(), "(y | x) ~ b");
}

TEST(Msgs, ConcatenationKeepsLeftItemsFirst) {
  const Msgs left = msg("l");
  const Msgs right = msg("r");
  const Msgs both = left + right;
  ASSERT_EQ(both.value().size(), 2u);
  EXPECT_EQ(both.value()[0], left.value()[0]);
  EXPECT_EQ(both.value()[1], right.value()[0]);
  EXPECT_NE(msg("l"), left) << "items compare by identity";
}

TEST(Lazy, ComputesItsTextOnceAcrossThreads) {
  std::atomic<int> calls{0};
  // `calls` is captured by reference, so it must outlive `lazy`. It is atomic so that the count
  // would stay right even if several threads ran the function.
  const Msgs lazy = Msgs::fromFunction([&calls] {
    ++calls;
    return std::string("text");
  });
  EXPECT_EQ(calls.load(), 0);
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) threads.emplace_back([&lazy] { EXPECT_EQ(lazy.value()[0]->force(), "text"); });
  // All threads must finish before the final count is read, and `render` then reuses the stored
  // text, leaving it at 1.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(lazy.render(), "text");
  EXPECT_EQ(calls.load(), 1);
}

}  // namespace
}  // namespace dirizada::core::shaded::quickfold::internal
