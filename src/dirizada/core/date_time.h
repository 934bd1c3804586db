#pragma once
// The date-time of repository metadata timestamps: six numbers exactly as
// read, with no calendar or clock range checks.

#include <cstdint>
#include <string>

namespace dirizada::core {

struct DateTime {
  std::int32_t year;
  std::int32_t month;
  std::int32_t day;
  std::int32_t hour;
  std::int32_t minute;
  std::int32_t second;

  bool operator==(const DateTime&) const = default;
  std::string toString() const {
    return "DateTime(" + std::to_string(year) + "," + std::to_string(month) + "," + std::to_string(day) + "," +
           std::to_string(hour) + "," + std::to_string(minute) + "," + std::to_string(second) + ")";
  }
};

}  // namespace dirizada::core
