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

TEST(Validation, RefusesOnlySlashAndBackslashNamingSlashFirst) {
  const std::vector<Case> cases{
      {"", "organization", ""},
      {"org.example", "organization", ""},
      {" a:b$c\t\x01", "module name", ""},
      {"org/example", "organization", "organization org/example contains invalid '/'"},
      {"a\\b", "module name", "module name a\\b contains invalid '\\'"},
      {"x\\y/z", "module name", "module name x\\y/z contains invalid '/'"},
      {"a/b\\c", "organization", "organization a/b\\c contains invalid '/'"},
      {"1.0/2", "version", "version 1.0/2 contains invalid '/'"},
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
