#pragma once
// Plain, append-only progress lines for logs, pipes and dumb terminals: one
// line when a download or update check starts, one when it ends, and while
// transfers run more than 5 s without any start or end, a "Still
// downloading:" report of them. Never moves the cursor.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <set>
#include <string>

#include "dirizada/cache/loggers/refresh_display.h"

namespace platform {
class Clock;
}

namespace dirizada::cache::loggers {

class FallbackRefreshDisplay final : public RefreshDisplay {
 public:
  /// `quiet` leaves out the start and end lines; the reports still come.
  explicit FallbackRefreshDisplay(bool quiet, const platform::Clock& clock);

  void newEntry(platform::OutputStream& out, const std::string& url, const RefreshInfo& info) override;
  std::chrono::milliseconds refreshInterval() const override { return std::chrono::seconds(1); }
  void removeEntry(platform::OutputStream& out, const std::string& url, const RefreshInfo& info) override;
  void sizeHint(int) override {}
  /// Forgets everything; writes nothing.
  void stop(platform::OutputStream& out) override;
  void update(platform::OutputStream& out, const RefreshEntries& done, const RefreshEntries& running,
              bool changed) override;

  /// The progress text of one entry in a report: "(42.00 %, 1234 / 2938)".
  static std::string describe(const RefreshInfo& info);

 private:
  static constexpr std::int64_t kNone = INT64_MIN;
  static constexpr std::int64_t kQuietPeriodMillis = 5000;

  bool quiet_;
  const platform::Clock& clock_;
  std::set<std::string> previous_;
  // The last start, end or report, in ms; kNone before the first.
  std::atomic<std::int64_t> lastInstantOpt_{kNone};
};

}  // namespace dirizada::cache::loggers
