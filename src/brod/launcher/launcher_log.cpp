#include "brod/launcher/launcher_log.h"

#include "platform/clock.h"

namespace brod::launcher {

LauncherLog::LauncherLog(const platform::Clock& clock) : clock_(clock) {}

LauncherLog::LauncherLog() : LauncherLog(platform::Clock::system()) {}

void LauncherLog::log(std::string_view message) {
  std::string line = platform::formatUtcSeconds(clock_.currentTimeMillis());
  line += ' ';
  line += message;
  lines_.push_back(std::move(line));
}

}  // namespace brod::launcher
