/*
 * Pins the conversions from double to the integer types and to float at their edges. Fractions are
 * cut toward zero, NaN becomes 0, and values out of range clamp to the integer limits, where a
 * plain cast would be undefined.
 */
#include "platform/numeric.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Numeric, NarrowingSaturatesLikeTheJvm) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::pair<double, std::int32_t> ints[] = {
      {1.9, 1},
      {-1.9, -1},
      {nan, 0},
      {3e9, 2147483647},
      {-3e9, -2147483647 - 1},
      {inf, 2147483647},
      {-inf, -2147483647 - 1},
  };
  for (const auto& [d, i] : ints) EXPECT_EQ(saturatingInt32(d), i) << d;
  // 9007199254740993 is 2^53 + 1, which no double holds: the literal is already 9007199254740992
  // before the call.
  const std::pair<double, std::int64_t> longs[] = {
      {-2.5, -2}, {nan, 0}, {1e19, INT64_MAX}, {-1e19, INT64_MIN}, {9007199254740993.0, 9007199254740992LL},
  };
  for (const auto& [d, l] : longs) EXPECT_EQ(saturatingInt64(d), l) << d;
}

TEST(Numeric, FloatNarrowingOverflowsToInfinityOnlyPastTheRoundingBand) {
  const float max = std::numeric_limits<float>::max();
  EXPECT_EQ(narrowToFloat(0.1), 0.1f);
  EXPECT_EQ(narrowToFloat(static_cast<double>(max) * 1.0000000001), max);
  EXPECT_EQ(narrowToFloat(-1e39), -std::numeric_limits<float>::infinity());
  // Exactly halfway between the float maximum and 2^128, so the tie rounds to infinity.
  EXPECT_EQ(narrowToFloat(340282356779733661637539395458142568448.0), std::numeric_limits<float>::infinity());
}

}  // namespace
}  // namespace platform
