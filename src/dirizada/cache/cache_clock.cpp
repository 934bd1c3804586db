/*
 * Holds the time function behind a shared pointer, so a copy equals its source, while two clocks
 * built separately from the same function differ.
 */
#include "dirizada/cache/cache_clock.h"

#include "platform/clock.h"

namespace dirizada::cache {

CacheClock::CacheClock(std::function<std::int64_t()> now)
    : now_(std::make_shared<const std::function<std::int64_t()>>(std::move(now))) {}

const CacheClock& CacheClock::system() {
  static const CacheClock clock([] { return platform::Clock::system().currentTimeMillis(); });
  return clock;
}

std::string CacheClock::toString() const { return *this == system() ? "SystemClock" : "Clock"; }

}  // namespace dirizada::cache
