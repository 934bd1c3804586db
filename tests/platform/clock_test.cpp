#include "platform/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace platform {
namespace {

TEST(Clock, UtcStampHasWholeSecondsAndLiteralTAndZ) {
  struct Case {
    std::int64_t millis;
    const char* stamp;
  };
  const Case cases[] = {
      {0, "1970-01-01T00:00:00Z"},
      {1765005235000, "2025-12-06T07:13:55Z"},
      {1765005235999, "2025-12-06T07:13:55Z"},  // milliseconds are dropped, not rounded
      {1709251199000, "2024-02-29T23:59:59Z"},
      {-1, "1969-12-31T23:59:59Z"},  // before 1970 still rounds down
      {253402300799000, "9999-12-31T23:59:59Z"},
      {-62135596800000, "0001-01-01T00:00:00Z"},  // the year keeps four digits
      {-62198755200000, "-001-01-01T00:00:00Z"},  // and its sign counts as one of them
  };
  for (const Case& c : cases) EXPECT_EQ(formatUtcSeconds(c.millis), c.stamp) << c.millis;
}

TEST(Clock, LocalStampDropsMillisecondsTowardsThePast) {
  // Whatever the zone, instants within one second share a stamp and the
  // seconds on either side of the epoch do not.
  struct Case {
    std::int64_t earlier;
    std::int64_t later;
    bool sameSecond;
  };
  const Case cases[] = {
      {1765005235000, 1765005235999, true},
      {-1000, -1, true},  // before 1970 the fraction still rounds down
      {-1, 0, false},
      {0, 999, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatLocalSeconds(c.earlier) == formatLocalSeconds(c.later), c.sameSecond)
        << c.earlier << " " << c.later;
  }
  EXPECT_EQ(formatLocalSeconds(1765005235000).size(), std::string("yyyy-MM-dd HH:mm:ss").size());
}

TEST(Clock, SystemClockReadsTheWallClock) {
  using namespace std::chrono;
  const auto before = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  const std::int64_t now = Clock::system().currentTimeMillis();
  const auto after = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  EXPECT_LE(before, now);
  EXPECT_LE(now, after);
}

}  // namespace
}  // namespace platform
