// The build-time values every holder the launcher reads must carry.

#include "brod/client/build_info.h"

#include <gtest/gtest.h>

#include "brod/client/versions.h"
#include "brod/constants/build_info.h"
#include "brod/util/build_info.h"

namespace {

// The same brodVersion text stands in three rows, for the client, constants and util holders, so a
// version change has to touch the three together.
TEST(BuildInfo, HoldersCarryTheValuesAsBuilt) {
  struct Case {
    const char* key;
    std::optional<std::string_view> value;
    const char* expected;
  };
  const Case cases[] = {
      {"client defaultJvmId", brod::client::BuildInfo::defaultJvmId, "zulu:21"},
      {"client brodVersion", brod::client::BuildInfo::brodVersion, "1.1.0-RC3-19-3730cf"},
      {"dirizadaJvmIndexVersion", brod::client::Versions::dirizadaJvmIndexVersion, "0.0.4-125-77e06d"},
      {"jlineNativeVersion", brod::client::Versions::jlineNativeVersion, "3.29.0"},
      {"constants brodVersion", brod::constants::BuildInfo::brodVersion, "1.1.0-RC3-19-3730cf"},
      {"brodBinPlatform", brod::constants::BuildInfo::brodBinPlatform, "1"},
      {"util brodVersion", brod::util::BuildInfo::brodVersion, "1.1.0-RC3-19-3730cf"},
  };
  for (const Case& c : cases) {
    // A missing value ends the test here, before the dereference below could read an empty
    // optional. A wrong text is a non-fatal failure and lets the later rows run.
    ASSERT_TRUE(c.value) << c.key;
    EXPECT_EQ(*c.value, c.expected) << c.key;
  }
}

}  // namespace
