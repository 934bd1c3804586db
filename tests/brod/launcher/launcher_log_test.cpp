/*
 * Checks that the launcher's log keeps its lines in memory in the order they were logged, each led
 * by a UTC time stamp in whole seconds. A clock set by hand makes the stamps exact; the last test
 * uses the default clock and can check only their shape.
 */
#include "brod/launcher/launcher_log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "platform/clock.h"

namespace brod::launcher {
namespace {

class FixedClock : public platform::Clock {
 public:
  std::int64_t currentTimeMillis() const override { return millis; }
  std::int64_t millis = 0;
};

TEST(LauncherLog, LinesAreStampedInUtcAndKeptInOrder) {
  FixedClock clock;
  LauncherLog log(clock);
  EXPECT_TRUE(log.lines().empty());
  // This is 07:13:55.5 UTC, and the stamp drops the half second. Adding 1000 gives 56.5, and a
  // further 600 gives 57.1, hence the stamps 55, 56 and 57.
  clock.millis = 1765005235500;
  log.log("launchOrConnectToServer: locks");
  clock.millis += 1000;
  log.log("");
  log.log("caf\xC3\xA9");
  clock.millis += 600;  // less than a second later, but in the next one
  log.log("next");
  EXPECT_THAT(log.lines(),
              testing::ElementsAre("2025-12-06T07:13:55Z launchOrConnectToServer: locks", "2025-12-06T07:13:56Z ",
                                   "2025-12-06T07:13:56Z caf\xC3\xA9", "2025-12-06T07:13:57Z next"));
}

TEST(LauncherLog, DefaultsToTheSystemClock) {
  LauncherLog log;
  log.log("hello");
  ASSERT_EQ(log.lines().size(), 1u);
  // std::regex: GoogleTest's own matcher knows no bracket classes on Windows.
  EXPECT_TRUE(std::regex_match(log.lines()[0],
                               std::regex("20[0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-6][0-9]Z hello")))
      << log.lines()[0];
}

}  // namespace
}  // namespace brod::launcher
