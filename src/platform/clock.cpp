#include "platform/clock.h"

#include <chrono>
#include <cstdio>

namespace platform {
namespace {

class SystemClock final : public Clock {
 public:
  std::int64_t currentTimeMillis() const override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  }
};

}  // namespace

const Clock& Clock::system() {
  static const SystemClock clock;
  return clock;
}

std::string formatUtcSeconds(std::int64_t epochMillis) {
  using namespace std::chrono;
  const sys_time<milliseconds> instant{milliseconds(epochMillis)};
  const sys_days day = floor<days>(instant);
  const year_month_day date{day};
  const hh_mm_ss<seconds> time{floor<seconds>(instant - day)};
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02ld:%02ld:%02ldZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<long>(time.hours().count()), static_cast<long>(time.minutes().count()),
                static_cast<long>(time.seconds().count()));
  return text;
}

}  // namespace platform
