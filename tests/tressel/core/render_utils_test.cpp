#include "tressel/core/render_utils.h"

#include <gtest/gtest.h>

#include "platform/failure.h"

namespace tressel::core {
namespace {

std::string escaped(std::string_view text, bool escapeUnicode, bool wrapQuotes = true) {
  CharBuilder buffer(1);
  escapeChar(buffer, text, escapeUnicode, wrapQuotes);
  return std::string(buffer.data(), buffer.length());
}

struct EscapeCase {
  std::string input;
  std::string plain;    // escapeUnicode false
  std::string unicode;  // escapeUnicode true
};

TEST(EscapeChar, FollowsTheEscapeTable) {
  const EscapeCase cases[] = {
      {"", R"("")", R"("")"},
      {"abc", R"("abc")", R"("abc")"},
      {"\"", R"("\"")", R"("\"")"},
      {"\\", R"("\\")", R"("\\")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")", R"("\b\t\n\f\r")"},
      {std::string(1, '\0'), R"("\u0000")", R"("\u0000")"},
      {"\x01", R"("\u0001")", R"("\u0001")"},
      {"\x0b", R"("\u000b")", R"("\u000b")"},
      {"\x1f", R"("\u001f")", R"("\u001f")"},
      {"/\x7f", "\"/\x7f\"", "\"/\x7f\""},
      {"\xC3\xA9", "\"\xC3\xA9\"", R"("\u00e9")"},
      {"\xEF\xBF\xBF", "\"\xEF\xBF\xBF\"", R"("\uffff")"},
      {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\"", R"("\ud83d\ude00")"},
      {"a\xC3\xA9z\"\xE2\x82\xAC", "\"a\xC3\xA9z\\\"\xE2\x82\xAC\"", R"("a\u00e9z\"\u20ac")"},
      // An ill-formed sequence is copied as it is, or escaped as U+FFFD.
      {"x\xFFy", "\"x\xFFy\"", R"("x\ufffdy")"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(escaped(c.input, false), c.plain) << c.input;
    EXPECT_EQ(escaped(c.input, true), c.unicode) << c.input;
  }
}

TEST(EscapeChar, WithoutWrapQuotesWritesOnlyTheEscapedText) { EXPECT_EQ(escaped("a\"b", false, false), R"(a\"b)"); }

TEST(EscapeChar, LongRunsGrowTheBufferOnce) {
  const std::string text(5000, 'q');
  EXPECT_EQ(escaped(text, true), "\"" + text + "\"");
}

TEST(EscapeChar, RefusesATextTooLongForTheBufferBeforeCopyingIt) {
  // Only the first character of this view exists: a run longer than a 32-bit
  // count must be refused when it is measured, before anything past it is read.
  const char first = 'a';
  const std::string_view huge(&first, (std::size_t{1} << 32) + 1);
  CharBuilder buffer;
  EXPECT_THROW(escapeChar(buffer, huge, false, true), platform::Failure);
}

}  // namespace
}  // namespace tressel::core
