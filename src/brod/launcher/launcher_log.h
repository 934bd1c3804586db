#pragma once
// The launcher's own diagnostic lines, kept in memory and shown only when the
// daemon path fails. Used from the main thread only, so it takes no lock.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Clock;
}

namespace brod::launcher {

class LauncherLog {
 public:
  explicit LauncherLog(const platform::Clock& clock);
  LauncherLog();

  /// Appends "<UTC stamp> <message>", e.g. "2025-12-06T07:13:55Z connected".
  void log(std::string_view message);
  /// Every line, in the order appended.
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  const platform::Clock& clock_;
  std::vector<std::string> lines_;
  // The stamp of the last line and its second: lines come many per second.
  std::int64_t stampSecond_ = 0;
  std::string stamp_;
};

}  // namespace brod::launcher
