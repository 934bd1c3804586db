/*
 * Fixed tables for two text helpers, one turning camel-case names into dashed lower-case ones, the
 * other quoting text as a Java string literal.
 */
#include "flagwise/util.h"

#include <gtest/gtest.h>

namespace flagwise {
namespace {

TEST(KebabCaseNameMapper, DashesBetweenWordsAndDigitRuns) {
  // A digit run opens a new word, but a small letter after it stays attached: "a1b" gives "a-1b",
  // "x1Y" gives "x-1-y". A run of capitals isn't split.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"noDaemon", "no-daemon"},
      {"noWaitForBuildLock", "no-wait-for-build-lock"},
      {"helpAdvanced", "help-advanced"},
      {"jshell", "jshell"},
      {"ABCServer", "abcserver"},
      {"version2", "version-2"},
      {"abc12", "abc-12"},
      {"a1b", "a-1b"},
      {"x1Y", "x-1-y"},
      {"a-B", "a-b"},
      {"Foo_Bar", "foo_bar"},
      {"X", "x"},
      {"", ""},
      {"\xC3\xA9\xC3\x89t\xC3\xA9", "\xC3\xA9-\xC3\xA9t\xC3\xA9"},  // éÉté: non-ASCII capitals lower too
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(Util::kebabCaseNameMapper(name), expected) << name;
  EXPECT_EQ(Util::baseNameMapper("noDaemon", '_'), "no_daemon");
}

TEST(Literalize, QuotesAndEscapesLikeAJavaStringLiteral) {
  // The NUL case needs its explicit length, or the view would end up empty. Byte 0x7f and
  // non-ASCII text pass through unescaped.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", R"("")"},
      {"plain", R"("plain")"},
      {"a\"b", R"("a\"b")"},
      {"a\\b", R"("a\\b")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {"\x1b[0m", R"("\u001b[0m")"},
      {std::string_view("\0", 1), R"("\u0000")"},
      {"\x7f\xC3\xA9", "\"\x7f\xC3\xA9\""},
  };
  for (const auto& [token, expected] : cases) EXPECT_EQ(Util::literalize(token), expected);
}

}  // namespace
}  // namespace flagwise
