/*
 * Breaks epoch seconds down into local calendar fields with localtime_r; false on failure.
 */
#include <time.h>

#include "platform/local_calendar.h"

namespace platform {

bool localCalendar(std::int64_t epochSeconds, std::tm& local) {
  const time_t seconds = static_cast<time_t>(epochSeconds);
  return localtime_r(&seconds, &local) != nullptr;
}

}  // namespace platform
