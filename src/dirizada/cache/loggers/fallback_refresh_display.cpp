/*
 * Writes progress as plain lines that are never redrawn. Starts and ends are written as they come
 * and stamp a shared time; update compares that time with the clock and, after a long enough
 * silence, reports the transfers still running. The stamp is atomic, while the set of URLs seen by
 * earlier updates has no lock of its own.
 */
#include "dirizada/cache/loggers/fallback_refresh_display.h"

#include "dirizada/cache/loggers/progress_text.h"
#include "platform/byte_stream.h"
#include "platform/clock.h"

namespace dirizada::cache::loggers {
namespace {

// One write call, then a flush: lines of several threads never mix.
void writeLine(platform::OutputStream& out, const std::string& line) {
  out.write(line + "\n");
  out.flush();
}

}  // namespace

// The clock is kept by reference, so it must outlive the display.
FallbackRefreshDisplay::FallbackRefreshDisplay(bool quiet, const platform::Clock& clock)
    : quiet_(quiet), clock_(clock) {}

void FallbackRefreshDisplay::newEntry(platform::OutputStream& out, const std::string& url, const RefreshInfo& info) {
  // Stamped before the quiet check, so starts and ends put off the next report even when their
  // lines are left out.
  lastInstantOpt_.store(clock_.currentTimeMillis());
  if (quiet_) return;
  writeLine(out, (std::holds_alternative<DownloadInfo>(info) ? "Downloading " : "Checking ") + url);
}

void FallbackRefreshDisplay::removeEntry(platform::OutputStream& out, const std::string& url, const RefreshInfo& info) {
  lastInstantOpt_.store(clock_.currentTimeMillis());
  if (quiet_) return;
  const bool download = std::holds_alternative<DownloadInfo>(info);
  const char* message =
      success(info) ? (download ? "Downloaded " : "Checked ") : (download ? "Failed to download " : "Failed to check ");
  writeLine(out, std::string(watching(info) ? "(watching) " : "") + message + url);
}

void FallbackRefreshDisplay::update(platform::OutputStream& out, const RefreshEntries&, const RefreshEntries& running,
                                    bool) {
  const std::int64_t now = clock_.currentTimeMillis();
  const std::int64_t last = lastInstantOpt_.load();
  // With the last event at 1000 ms, an update at 6000 is still silent and one at 6001 may report.
  if (last != kNone && now > last + kQuietPeriodMillis) {
    std::string report;
    for (const auto& [url, info] : running) {
      // Only URLs that an earlier update saw running are listed, so a transfer that has just
      // appeared waits for a later report. If none qualifies, the stamp stays and the next update
      // tries again.
      if (previous_.contains(url)) report += url + " " + describe(info) + "\n";
    }
    if (!report.empty()) {
      out.write(std::string("Still downloading:\n"));
      out.write(report);
      out.write(std::string("\n"));
      out.flush();
      lastInstantOpt_.store(now);
    }
  }
  for (const auto& entry : running) previous_.insert(entry.first);
}

void FallbackRefreshDisplay::stop(platform::OutputStream&) {
  previous_.clear();
  lastInstantOpt_.store(kNone);
}

std::string FallbackRefreshDisplay::describe(const RefreshInfo& info) {
  const auto* download = std::get_if<DownloadInfo>(&info);
  if (download == nullptr) return "Checking for updates";
  // With neither a length nor a byte received there is nothing to show; with bytes but no length
  // the text is just the count, such as "(1234)".
  if (!download->length && download->downloaded == 0) return "";
  std::string text = "(";
  if (const auto fraction = download->fraction()) text += formatFixed(displayedFraction(*fraction) * 100, 2) + " %, ";
  text += std::to_string(download->downloaded);
  if (download->length) text += " / " + std::to_string(*download->length);
  return text + ")";
}

}  // namespace dirizada::cache::loggers
