/*
 * Checks how Parse::withFallbackConfig splits a configuration written as name(fallback) into its
 * two parts. The split helper wraps the text in a Configuration and unwraps the result, so that
 * each case is a string with either a pair or nullopt for text that does not have the form.
 */
#include "dirizada/core/parse.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace dirizada::core {
namespace {

using Split = std::optional<std::pair<std::string, std::string>>;

Split split(const std::string& text) {
  auto parsed = Parse::withFallbackConfig(Configuration(text));
  if (!parsed) return std::nullopt;
  return std::pair(parsed->first.value(), parsed->second.value());
}

TEST(Parse, WithFallbackConfigSplitsNameAndFallback) {
  // Either part may be empty and may contain spaces or line breaks, but not a parenthesis, and
  // only a line terminator may follow the closing one. "\r\n" counts as a single terminator and is
  // accepted, while "\n\r" counts as two and is rejected.
  const std::vector<std::pair<std::string, Split>> cases{
      {"default(compile)", std::pair("default", "compile")},
      {"default(runtime)", std::pair("default", "runtime")},
      {"(runtime)", std::pair("", "runtime")},
      {"default()", std::pair("default", "")},
      {"()", std::pair("", "")},
      {"my conf(other conf)", std::pair("my conf", "other conf")},
      {"a\nb(c\td)", std::pair("a\nb", "c\td")},
      // One final line terminator may follow; it belongs to neither part.
      {"default(compile)\n", std::pair("default", "compile")},
      {"default(compile)\r\n", std::pair("default", "compile")},
      {"default(compile)\r", std::pair("default", "compile")},
      {"default(compile)\u2028", std::pair("default", "compile")},
      {"default(compile)\u0085", std::pair("default", "compile")},
      {"default(compile)\n\n", std::nullopt},
      {"default(compile)\n\r", std::nullopt},
      {"default(compile) ", std::nullopt},
      {"compile", std::nullopt},
      {"", std::nullopt},
      {"*", std::nullopt},
      {"a(b)(c)", std::nullopt},
      {"a(b(c))", std::nullopt},
      {"a(b", std::nullopt},
      {"a(b)c", std::nullopt},
      {"a)b(c)", std::nullopt},
      {")(", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(split(text), expected) << text;
}

}  // namespace
}  // namespace dirizada::core
