/*
 * Breaks 64-bit epoch seconds down into local calendar fields; false on failure.
 */
#include <time.h>

#include "platform/local_calendar.h"

namespace platform {

bool localCalendar(std::int64_t epochSeconds, std::tm& local) {
  const __time64_t seconds = epochSeconds;
  return _localtime64_s(&local, &seconds) == 0;
}

}  // namespace platform
