#include "dirizada/util/env_entry.h"

#include <gtest/gtest.h>

#include "platform/properties.h"
#include "support/environment_variables.h"

namespace dirizada::util {
namespace {

class EnvEntryTest : public testing::Test {
 protected:
  void TearDown() override {
    testing_support::unsetVariable(entry_.envName);
    platform::Properties::process().remove(entry_.propName);
  }
  EnvEntry entry_{"DIRIZADA_UTIL_TEST_SETTING", "dirizada.util-test.setting"};
};

TEST_F(EnvEntryTest, ReadsBothSourcesLiveAndMergesNothing) {
  EXPECT_EQ(entry_.read(), (EnvValues{std::nullopt, std::nullopt}));
  testing_support::setVariable(entry_.envName, "");
  EXPECT_EQ(entry_.read(), (EnvValues{std::string(), std::nullopt})) << "an empty variable is set";
  testing_support::setVariable(entry_.envName, "/env/cache");
  platform::Properties::process().set(entry_.propName, "/prop/cache");
  EXPECT_EQ(entry_.read(), (EnvValues{std::string("/env/cache"), std::string("/prop/cache")}));
}

TEST_F(EnvEntryTest, TextForms) {
  EXPECT_EQ(entry_.toString(), "EnvEntry(DIRIZADA_UTIL_TEST_SETTING,dirizada.util-test.setting)");
  EXPECT_EQ((EnvValues{std::nullopt, std::string("x")}).toString(), "EnvValues(None,Some(x))");
  EXPECT_EQ(entry_, (EnvEntry{"DIRIZADA_UTIL_TEST_SETTING", "dirizada.util-test.setting"}));
}

}  // namespace
}  // namespace dirizada::util
