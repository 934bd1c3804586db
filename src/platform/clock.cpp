/*
 * Reads the system clock and turns epoch milliseconds into text to the whole second, in UTC or
 * local time. The UTC form is computed with chrono's calendar types alone, while the local form
 * needs localCalendar() and falls back on the UTC form when that fails.
 */
#include "platform/clock.h"

#include <chrono>
#include <cstdio>

#include "platform/local_calendar.h"

namespace platform {
namespace {

class SystemClock final : public Clock {
 public:
  std::int64_t currentTimeMillis() const override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  }
};

// printf's "%0<width>d": zeros after the sign up to `width` characters.
std::string zeroPadded(std::int64_t value, std::size_t width) {
  std::string text = std::to_string(value);
  // The zeros go in after a minus sign: -5 at width 4 becomes -005.
  std::size_t signs = value < 0 ? 1 : 0;
  if (text.size() < width) text.insert(signs, width - text.size(), '0');
  return text;
}

}  // namespace

const Clock& Clock::system() {
  static const SystemClock clock;
  return clock;
}

std::string formatUtcSeconds(std::int64_t epochMillis) {
  using namespace std::chrono;
  const sys_time<milliseconds> instant{milliseconds(epochMillis)};
  // floor rounds towards the past where a cast would round towards zero: -1 ms falls on
  // 1969-12-31, and the time left over is 23:59:59 instead of a negative one.
  const sys_days day = floor<days>(instant);
  const year_month_day date{day};
  const hh_mm_ss<seconds> time{floor<seconds>(instant - day)};
  std::string text = zeroPadded(static_cast<int>(date.year()), 4);
  text += '-';
  text += zeroPadded(static_cast<unsigned>(date.month()), 2);
  text += '-';
  text += zeroPadded(static_cast<unsigned>(date.day()), 2);
  text += 'T';
  text += zeroPadded(time.hours().count(), 2);
  text += ':';
  text += zeroPadded(time.minutes().count(), 2);
  text += ':';
  text += zeroPadded(time.seconds().count(), 2);
  text += 'Z';
  return text;
}

std::string formatLocalSeconds(std::int64_t epochMillis) {
  // Whole seconds rounded down, also before 1970.
  const std::int64_t seconds = epochMillis >= 0 ? epochMillis / 1000 : (epochMillis - 999) / 1000;
  std::tm local{};
  if (!localCalendar(seconds, local)) return formatUtcSeconds(epochMillis);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

}  // namespace platform
