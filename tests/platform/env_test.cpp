#include "platform/env.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace platform {
namespace {

TEST(Environment, UnsetEmptyAndValuesWithEquals) {
  unsetenv("BROD_ENV_TEST_UNSET");
  setenv("BROD_ENV_TEST_EMPTY", "", 1);
  setenv("BROD_ENV_TEST_VALUE", "a=b=c", 1);

  EXPECT_EQ(getEnv("BROD_ENV_TEST_UNSET"), std::nullopt);
  EXPECT_EQ(getEnv("BROD_ENV_TEST_EMPTY"), "");  // empty counts as set
  EXPECT_EQ(getEnv("BROD_ENV_TEST_VALUE"), "a=b=c");

  const auto all = environment();
  EXPECT_FALSE(all.contains("BROD_ENV_TEST_UNSET"));
  EXPECT_EQ(all.at("BROD_ENV_TEST_EMPTY"), "");
  EXPECT_EQ(all.at("BROD_ENV_TEST_VALUE"), "a=b=c");

  unsetenv("BROD_ENV_TEST_EMPTY");
  unsetenv("BROD_ENV_TEST_VALUE");
}

}  // namespace
}  // namespace platform
