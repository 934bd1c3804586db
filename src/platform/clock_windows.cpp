#include <time.h>

#include <cstdio>

#include "platform/clock.h"

namespace platform {

std::string formatLocalSeconds(std::int64_t epochMillis) {
  // Whole seconds rounded down, also before 1970.
  const __time64_t seconds = epochMillis >= 0 ? epochMillis / 1000 : (epochMillis - 999) / 1000;
  struct tm local {};
  if (_localtime64_s(&local, &seconds) != 0) return formatUtcSeconds(epochMillis);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

}  // namespace platform
