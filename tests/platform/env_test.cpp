/*
 * Checks that getEnv and environment() agree on variables that are unset, empty or hold a value.
 */
#include "platform/env.h"

#include <gtest/gtest.h>

#include "support/environment_variables.h"

namespace platform {
namespace {

TEST(Environment, UnsetEmptyAndValuesWithEquals) {
  using testing_support::setVariable;
  using testing_support::unsetVariable;
  unsetVariable("BROD_ENV_TEST_UNSET");
  setVariable("BROD_ENV_TEST_EMPTY", "");
  setVariable("BROD_ENV_TEST_VALUE", "a=b=c");

  EXPECT_EQ(getEnv("BROD_ENV_TEST_UNSET"), std::nullopt);
  EXPECT_EQ(getEnv("BROD_ENV_TEST_EMPTY"), "");  // empty counts as set
  EXPECT_EQ(getEnv("BROD_ENV_TEST_VALUE"), "a=b=c");

  const auto all = environment();
  EXPECT_FALSE(all.contains("BROD_ENV_TEST_UNSET"));
  EXPECT_EQ(all.at("BROD_ENV_TEST_EMPTY"), "");
  // Only the first "=" of an entry parts the name from the value, so the later ones must survive.
  EXPECT_EQ(all.at("BROD_ENV_TEST_VALUE"), "a=b=c");

  // Variables belong to the whole process, so they are removed before another test could see them.
  unsetVariable("BROD_ENV_TEST_EMPTY");
  unsetVariable("BROD_ENV_TEST_VALUE");
}

}  // namespace
}  // namespace platform
