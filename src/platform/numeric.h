#pragma once
// The JVM's narrowing conversions of a double. In C++ converting a double out
// of the target's range is undefined, so each is range-checked first.

#include <cmath>
#include <cstdint>
#include <limits>

namespace platform {

/// (int) d: truncates; NaN gives 0; out of range gives the nearest bound.
inline std::int32_t saturatingInt32(double d) {
  if (std::isnan(d)) return 0;
  if (d <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  if (d >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(d);
}

/// (long) d: truncates; NaN gives 0; out of range gives the nearest bound.
inline std::int64_t saturatingInt64(double d) {
  if (std::isnan(d)) return 0;
  if (d <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  if (d >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(d);
}

/// (float) d: rounds to nearest; beyond the largest float it becomes infinite.
inline float narrowToFloat(double d) {
  constexpr double kMax = std::numeric_limits<float>::max();
  // Below this every magnitude still rounds to the largest float.
  constexpr double kOverflow = 340282356779733661637539395458142568448.0;  // 2^128 - 2^103
  if (std::isfinite(d) && std::fabs(d) > kMax) {
    const float sign = d > 0 ? 1.0f : -1.0f;
    return sign *
           (std::fabs(d) >= kOverflow ? std::numeric_limits<float>::infinity() : std::numeric_limits<float>::max());
  }
  return static_cast<float>(d);
}

}  // namespace platform
