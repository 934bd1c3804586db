#pragma once
// The date-time of repository metadata timestamps: six numbers exactly as
// read, with no calendar or clock range checks. The dependency model's
// records (`core::Versions::DateTime`) hold it; it lives here because the XML
// view builds it, and this library sits below the dependency model.

#include <cstdint>
#include <string>

#include "dirizada/util/record_hash.h"

namespace dirizada::util {

struct DateTime {
  std::int32_t year;
  std::int32_t month;
  std::int32_t day;
  std::int32_t hour;
  std::int32_t minute;
  std::int32_t second;

  bool operator==(const DateTime&) const = default;
  /// Negative, zero or positive by the first differing field, year first.
  int compare(const DateTime& other) const {
    const std::int32_t mine[] = {year, month, day, hour, minute, second};
    const std::int32_t theirs[] = {other.year, other.month, other.day, other.hour, other.minute, other.second};
    for (int index = 0; index < 6; ++index) {
      if (mine[index] != theirs[index]) return mine[index] < theirs[index] ? -1 : 1;
    }
    return 0;
  }
  bool operator<(const DateTime& other) const { return compare(other) < 0; }
  /// "DateTime(2024, 1, 31, 23, 59, 59)".
  std::string toString() const {
    return "DateTime(" + std::to_string(year) + ", " + std::to_string(month) + ", " + std::to_string(day) + ", " +
           std::to_string(hour) + ", " + std::to_string(minute) + ", " + std::to_string(second) + ")";
  }
  std::int32_t hash() const {
    return RecordHash("DateTime").add(year).add(month).add(day).add(hour).add(minute).add(second).result();
  }
};

}  // namespace dirizada::util
