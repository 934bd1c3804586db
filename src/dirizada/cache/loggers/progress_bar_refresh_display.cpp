#include "dirizada/cache/loggers/progress_bar_refresh_display.h"

#include <cmath>

#include "dirizada/cache/internal/console_dim.h"
#include "dirizada/cache/internal/terminal.h"
#include "dirizada/cache/loggers/progress_text.h"
#include "platform/byte_stream.h"
#include "platform/clock.h"

namespace dirizada::cache::loggers {
namespace {

using Ansi = internal::Terminal::Ansi;

std::string downloadStatus(const DownloadInfo& info, bool finished, std::int64_t now) {
  std::optional<double> shown = info.fraction();
  if (!shown && finished) shown = 1.0;
  if (!shown && info.downloaded == 0) shown = 0.0;
  std::string text;
  if (shown) {
    const double fraction = displayedFraction(*shown);
    const int cells = std::clamp(static_cast<int>(fraction * 10), 0, 10);
    text = formatFixed(fraction * 100, 1, 5) + "% [" +
           std::string(static_cast<std::size_t>(cells), info.watching ? '.' : '#') +
           std::string(static_cast<std::size_t>(10 - cells), ' ') + "] ";
  } else {
    text = "       [          ] ";
  }
  text += ProgressBarRefreshDisplay::byteCount(info.downloaded);
  if (const auto rate = info.rate(now)) {
    text += " (" + ProgressBarRefreshDisplay::byteCount(static_cast<std::int64_t>(*rate)) + " / s)";
  }
  return text;
}

std::string checkStatus(const CheckUpdateInfo& info, bool finished) {
  using Display = ProgressBarRefreshDisplay;
  const auto& current = info.currentTimeOpt;
  const auto& remote = info.remoteTimeOpt;
  if (!finished) return current ? "Checking for updates since " + Display::formatTimestamp(*current) : "";
  if (current && remote) {
    if (*remote > *current) {
      return "Updated since " + Display::formatTimestamp(*current) + " (" + Display::formatTimestamp(*remote) + ")";
    }
    if (*remote == *current) return "No new update since " + Display::formatTimestamp(*current);
    return "Warning: local copy newer than remote one (" + Display::formatTimestamp(*current) + " > " +
           Display::formatTimestamp(*remote) + ")";
  }
  if (current) return "No modified time in response";
  if (remote) return "Last update: " + Display::formatTimestamp(*remote);
  return "";
}

}  // namespace

ProgressBarRefreshDisplay::ProgressBarRefreshDisplay(Hook beforeOutput, Hook afterOutput, const platform::Clock& clock,
                                                     std::function<int()> width)
    : beforeOutput_(std::move(beforeOutput)),
      afterOutput_(std::move(afterOutput)),
      clock_(clock),
      width_(std::move(width)) {}

std::shared_ptr<ProgressBarRefreshDisplay> ProgressBarRefreshDisplay::create() {
  return std::make_shared<ProgressBarRefreshDisplay>([] {}, [] {}, platform::Clock::system(),
                                                     [] { return internal::ConsoleDim::width(); });
}

void ProgressBarRefreshDisplay::update(platform::OutputStream& out, const RefreshEntries& done,
                                       const RefreshEntries& running, bool changed) {
  if (!changed) return;
  const int width = width_();
  const std::int64_t now = clock_.currentTimeMillis();
  int drawn = 0;
  for (const RefreshEntry& entry : done) {
    if (isChecksumOrListing(entry.first)) continue;
    drawBlock(out, entry, true, width, now);
    ++drawn;
  }
  for (const RefreshEntry& entry : running) drawBlock(out, entry, false, width, now);
  drawn += static_cast<int>(running.size());
  if (drawn < currentHeight_) eraseBlocks(out, currentHeight_ - drawn);
  Ansi ansi(out);
  for (std::size_t i = 0; i < running.size(); ++i) ansi.up(2);
  ansi.left(10000);
  out.flush();
  currentHeight_ = static_cast<int>(running.size());
}

void ProgressBarRefreshDisplay::drawBlock(platform::OutputStream& out, const RefreshEntry& entry, bool finished,
                                          int width, std::int64_t now) {
  if (!printedAnything0_) {
    beforeOutput_();
    printedAnything0_ = true;
  }
  truncatedPrintln(out, entry.first, width);
  Ansi(out).clearLine(2);
  out.write("  " + display(entry.second, finished, now) + "\n");
}

void ProgressBarRefreshDisplay::eraseBlocks(platform::OutputStream& out, int blocks) {
  Ansi ansi(out);
  for (int line = 0; line < 2 * blocks; ++line) {
    ansi.clearLine(2);
    ansi.down(1);
  }
  for (int block = 0; block < blocks; ++block) ansi.up(2);
}

void ProgressBarRefreshDisplay::stop(platform::OutputStream& out) {
  eraseBlocks(out, currentHeight_);
  out.flush();
  if (printedAnything0_) {
    afterOutput_();
    printedAnything0_ = false;
  }
  currentHeight_ = 0;
}

void ProgressBarRefreshDisplay::truncatedPrintln(platform::OutputStream& out, const std::string& text, int width) {
  Ansi(out).clearLine(2);
  out.write(truncated(text, width) + "\n");
}

std::string ProgressBarRefreshDisplay::byteCount(std::int64_t bytes, bool si) {
  const int unit = si ? 1000 : 1024;
  if (bytes < unit) return std::to_string(bytes) + "B";
  const int exponent =
      std::min(static_cast<int>(std::log(static_cast<double>(bytes)) / std::log(static_cast<double>(unit))), 6);
  const std::string prefix = std::string(1, (si ? "kMGTPE" : "KMGTPE")[exponent - 1]) + (si ? "" : "i");
  return formatFixed(static_cast<double>(bytes) / std::pow(unit, exponent), 1) + " " + prefix + "B";
}

std::string ProgressBarRefreshDisplay::display(const RefreshInfo& info, bool finished, std::int64_t now) {
  if (const auto* download = std::get_if<DownloadInfo>(&info)) return downloadStatus(*download, finished, now);
  return checkStatus(std::get<CheckUpdateInfo>(info), finished);
}

std::string ProgressBarRefreshDisplay::formatTimestamp(std::int64_t time) { return platform::formatLocalSeconds(time); }

}  // namespace dirizada::cache::loggers
