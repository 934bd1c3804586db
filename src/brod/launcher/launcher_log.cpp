/*
 * Collects time-stamped messages in memory, formatting a new stamp only when the second changes.
 */
#include "brod/launcher/launcher_log.h"

#include "platform/clock.h"

namespace brod::launcher {

LauncherLog::LauncherLog(const platform::Clock& clock) : clock_(clock) {}

LauncherLog::LauncherLog() : LauncherLog(platform::Clock::system()) {}

void LauncherLog::log(std::string_view message) {
  std::int64_t millis = clock_.currentTimeMillis();
  // Division truncates toward zero, so a negative remainder takes one off: -1 ms falls in second
  // -1, not 0.
  std::int64_t second = millis / 1000 - (millis % 1000 < 0 ? 1 : 0);
  if (stamp_.empty() || second != stampSecond_) {
    stamp_ = platform::formatUtcSeconds(millis);
    stampSecond_ = second;
  }
  std::string line = stamp_;
  line += ' ';
  line += message;
  lines_.push_back(std::move(line));
}

}  // namespace brod::launcher
