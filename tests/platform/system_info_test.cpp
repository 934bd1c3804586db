#include "platform/system_info.h"

#include <gtest/gtest.h>

#include "platform/process.h"

namespace platform {
namespace {

// The resolver takes this answer instead of running getconf, so the two must
// agree wherever getconf knows the name.
TEST(SystemInfo, TheGnuLibcVersionIsWhatGetconfPrints) {
  ProcessSpec spec;
  spec.command = {"getconf", "GNU_LIBC_VERSION"};
  CapturedRun getconf = runAndCapture(spec);
  if (getconf.exitStatus != 0) {
    EXPECT_EQ(gnuLibcVersion(), std::nullopt);
    return;
  }
  ASSERT_TRUE(gnuLibcVersion());
  EXPECT_EQ(*gnuLibcVersion() + "\n", getconf.output);
}

}  // namespace
}  // namespace platform
