#pragma once
// The system's own time-zone conversion, which each system spells its own
// way. For the platform layer's own files only.

#include <cstdint>
#include <ctime>

namespace platform {

/// The calendar fields of whole seconds since the epoch in the process's
/// local time zone; false when the system cannot convert them.
bool localCalendar(std::int64_t epochSeconds, std::tm& local);

}  // namespace platform
