/*
 * Checks which organization, module name and version texts are accepted as coordinates, and the
 * exact message for those that are refused. Each table row goes through both entry points: one
 * returns the outcome as left or right, the other returns the value or throws. The two must agree
 * on the message, and an accepted value must come back unchanged, surrounding whitespace included.
 */
#include "dirizada/core/validation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/failure.h"

namespace dirizada::core {
namespace {

struct Case {
  std::string value;
  std::string what;
  std::string message;  // empty when the value passes
};

// When several things are wrong, a slash is reported first, then a backslash: "x\y/z" names '/',
// although the backslash comes earlier in the text. Percent escapes are decoded once, so "a%2fb"
// is refused while "%252F" passes, as it decodes to "%2F". Malformed escapes such as "%zz%2" are
// accepted.
TEST(Validation, RefusesWhatCouldActAsAPathAsWrittenOrDecoded) {
  // Control characters at the ends are tolerated, apart from NUL, but inside the text they are
  // refused. Values with a NUL are built with an explicit length, since a plain literal would be
  // cut off there.
  const std::vector<Case> cases{
      {"", "organization", ""},
      {"org.example", "organization", ""},
      {" a:b$c\t\x01", "module name", ""},
      {"\n  1.0\r\n", "version", ""},
      {"...", "version", ""},
      {".", "version", ""},
      {"1..2", "version", ""},
      {"100%", "version", ""},
      {"%zz%2", "version", ""},
      {"%252F", "version", ""},
      {"%41%42", "module name", ""},
      {"org/example", "organization", "organization org/example contains invalid '/'"},
      {"a\\b", "module name", "module name a\\b contains invalid '\\'"},
      {"x\\y/z", "module name", "module name x\\y/z contains invalid '/'"},
      {"a/b\\c", "organization", "organization a/b\\c contains invalid '/'"},
      {"1.0/2", "version", "version 1.0/2 contains invalid '/'"},
      {"1%2F..%2F..%2F..%2F..%2Foutside", "version", "version 1%2F..%2F..%2F..%2F..%2Foutside contains invalid '/'"},
      {"a%2fb", "organization", "organization a%2fb contains invalid '/'"},
      {"a%5Cb", "module name", "module name a%5Cb contains invalid '\\'"},
      {"a%5c%2F", "module name", "module name a%5c%2F contains invalid '/'"},
      {"..", "version", "version .. contains invalid '..'"},
      {" ..\n", "version", "version  ..\n contains invalid '..'"},
      {std::string("1.0\0", 4), "version", std::string("version 1.0") + '\0' + " contains invalid 'U+0000'"},
      {"%2E%2E", "version", "version %2E%2E contains invalid '..'"},
      {".%2e", "version", "version .%2e contains invalid '..'"},
      {"a%00", "module name", "module name a%00 contains invalid 'U+0000'"},
      {std::string("a\0b", 3), "module name", std::string("module name a") + '\0' + "b contains invalid 'U+0000'"},
      {"a\tb", "version", "version a\tb contains invalid 'U+0009'"},
      {"a%0Ab", "version", "version a%0Ab contains invalid 'U+000A'"},
      {"a%7F", "version", "version a%7F contains invalid 'U+007F'"},
      {"x\x01/", "version", "version x\x01/ contains invalid '/'"},
  };
  for (const Case& c : cases) {
    const auto result = Validation::validateCoordinate(c.value, c.what);
    if (c.message.empty()) {
      ASSERT_TRUE(result.isRight()) << c.value;
      EXPECT_EQ(result.right(), c.value);
      EXPECT_EQ(Validation::assertValid(c.value, c.what), c.value);
    } else {
      ASSERT_TRUE(result.isLeft()) << c.value;
      EXPECT_EQ(result.left(), c.message);
      try {
        Validation::assertValid(c.value, c.what);
        // Reached only if nothing was thrown, in which case the test has to fail explicitly.
        ADD_FAILURE() << "accepted " << c.value;
      } catch (const platform::Failure& failure) {
        EXPECT_EQ(failure.typeName(), "java.lang.AssertionError");
        EXPECT_EQ(failure.message(), c.message);
      }
    }
  }
}

}  // namespace
}  // namespace dirizada::core
