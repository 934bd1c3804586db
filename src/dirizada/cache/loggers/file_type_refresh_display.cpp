/*
 * Keeps one summary line current by counting finished URLs per extension and drawing over the
 * previous line. Updates merge the caller's entries into two maps, finished and ongoing; the
 * finished ones give the counts and the bar, the ongoing ones the transfer rate. After each
 * drawing the cursor is back at the start of the line, which the next drawing and stop both rely
 * on. Stop ends the run and clears the state, so the display can be used again.
 */
#include "dirizada/cache/loggers/file_type_refresh_display.h"

#include <algorithm>
#include <vector>

#include "dirizada/cache/internal/console_dim.h"
#include "dirizada/cache/internal/terminal.h"
#include "dirizada/cache/loggers/progress_bar_refresh_display.h"
#include "platform/byte_stream.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "platform/unicode.h"

namespace dirizada::cache::loggers {

using Ansi = internal::Terminal::Ansi;

// The clock is held by reference and must outlive the display; the width is a function because it
// is asked for again at every drawing.
FileTypeRefreshDisplay::FileTypeRefreshDisplay(bool keepOnScreen, Hook beforeOutput, Hook afterOutput,
                                               const platform::Clock& clock, std::function<int()> width)
    : keepOnScreen_(keepOnScreen),
      beforeOutput_(std::move(beforeOutput)),
      afterOutput_(std::move(afterOutput)),
      clock_(clock),
      width_(std::move(width)) {}

std::shared_ptr<FileTypeRefreshDisplay> FileTypeRefreshDisplay::create() {
  return std::make_shared<FileTypeRefreshDisplay>(
      true, [] {}, [] {}, platform::Clock::system(), [] { return internal::ConsoleDim::width(); });
}

bool FileTypeRefreshDisplay::excluded(const std::string& url) { return isChecksumOrListing(url); }

// Only the last dot counts, so "a.tar.gz" is counted under "gz".
std::string FileTypeRefreshDisplay::extension(const std::string& url) {
  const std::size_t dot = url.rfind('.');
  return dot == std::string::npos ? "unknown" : url.substr(dot + 1);
}

void FileTypeRefreshDisplay::update(platform::OutputStream& out, const RefreshEntries& done,
                                    const RefreshEntries& running, bool changed) {
  if (!changed) return;
  for (const auto& [url, info] : done) done_.insert_or_assign(url, info);
  // Finished URLs leave the ongoing map before the running ones are merged in, so their rates no
  // longer add to the speed shown.
  std::erase_if(ongoing_, [&](const auto& item) { return done_.contains(item.first); });
  for (const auto& [url, info] : running) ongoing_.insert_or_assign(url, info);
  refresh(out, false);
}

void FileTypeRefreshDisplay::refresh(platform::OutputStream& out, bool final) {
  const int width = width_();
  std::map<std::string, std::size_t> counts;
  std::size_t total = 0;
  for (const auto& entry : done_) {
    if (excluded(entry.first)) continue;
    ++counts[extension(entry.first)];
    ++total;
  }
  std::vector<std::pair<std::string, std::size_t>> byCount(counts.begin(), counts.end());
  // The map delivers the types in name order and the stable sort keeps that order for ties: jar 3,
  // pom 3, xml 5 becomes xml, jar, pom.
  std::stable_sort(byCount.begin(), byCount.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  const int height = byCount.empty() ? 0 : 1;
  if (height == 1) {
    // The time of the first drawing doubles as the flag that the before-output hook has run, so
    // the hook runs once per run and the final duration counts from here.
    if (!printedAnything0_) {
      beforeOutput_();
      printedAnything0_ = clock_.currentTimeMillis();
    }
    std::string types = "Downloaded ";
    for (std::size_t i = 0; i < byCount.size(); ++i) {
      const std::string& name = byCount[i].first;
      if (i > 0) types += ", ";
      // Names under four UTF-16 units are put in capitals: "jar" becomes "JAR", while "json" stays
      // as it is.
      types +=
          std::to_string(byCount[i].second) + " " +
          (platform::utf16Length(name) < 4 ? platform::fromUtf16(platform::toUpperCaseRoot(platform::toUtf16(name)))
                                           : name) +
          " files";
    }
    // The expected total is dropped once more files have finished than were announced.
    if (sizeHintOpt_ && total <= static_cast<std::size_t>(std::max(*sizeHintOpt_, 0))) {
      types += " / " + std::to_string(*sizeHintOpt_);
    }
    ProgressBarRefreshDisplay::truncatedPrintln(out, bar(total, final) + "  " + types + trailing(final), width);
  }
  Ansi ansi(out);
  // If the last drawing was taller, its leftover lines are erased one by one, and the cursor then
  // climbs back to where this drawing ended.
  if (height < currentHeight_) {
    for (int line = height; line < currentHeight_; ++line) {
      ansi.clearLine(2);
      ansi.down(1);
    }
    ansi.up(currentHeight_ - height);
  }
  if (height != 0) ansi.up(height);
  ansi.left(10000);
  out.flush();
  currentHeight_ = height;
}

std::string FileTypeRefreshDisplay::bar(std::size_t finished, bool final) const {
  std::size_t cells = 0;
  if (final) {
    cells = 10;
  } else if (sizeHintOpt_) {
    // A hint of 0 files means nothing is expected: a full bar.
    const auto hint = static_cast<std::size_t>(std::max(*sizeHintOpt_, 0));
    // Integer division rounds down, so 3 of 4 files fill 7 cells; the minimum keeps the bar at 10
    // cells when the hint is exceeded.
    cells = hint == 0 ? 10 : 10 * std::min(finished, hint) / hint;
  } else {
    // A marker that steps one cell every four files, back and forth.
    const std::size_t round = finished / 4 % 19;
    // The cycle has 19 steps: 36 files put the marker at position 9, 40 files at 8, and 76 files
    // back at 0.
    const std::size_t position = round < 10 ? round : 18 - round;
    return " [" + std::string(position, ' ') + "#" + std::string(9 - position, ' ') + "] ";
  }
  return " [" + std::string(cells, '#') + std::string(10 - cells, ' ') + "] ";
}

std::string FileTypeRefreshDisplay::trailing(bool final) const {
  if (final) {
    if (!printedAnything0_) return "";
    // Adding 500 rounds to the nearest second: 1499 ms shows 1 s and 1500 ms shows 2 s.
    return " in " + std::to_string((clock_.currentTimeMillis() - *printedAnything0_ + 500) / 1000) + " s";
  }
  if (!sizeHintOpt_) return "";
  const std::int64_t now = clock_.currentTimeMillis();
  double rate = 0;
  for (const auto& entry : ongoing_) {
    // Update checks, and downloads without a rate yet, add nothing to the sum.
    if (const auto* download = std::get_if<DownloadInfo>(&entry.second)) rate += download->rate(now).value_or(0);
  }
  return " (" + ProgressBarRefreshDisplay::byteCount(static_cast<std::int64_t>(rate)) + " / s)";
}

void FileTypeRefreshDisplay::stop(platform::OutputStream& out) {
  Ansi ansi(out);
  if (keepOnScreen_) {
    // Cleared before the last drawing so that the final summary shows no expected total.
    sizeHintOpt_.reset();
    refresh(out, true);
    // The drawing left the cursor on the summary, so it moves below it; otherwise later output
    // would overwrite the line.
    if (currentHeight_ >= 1) ansi.down(currentHeight_);
  } else {
    for (int line = 0; line < currentHeight_; ++line) {
      ansi.clearLine(2);
      ansi.down(1);
    }
    if (currentHeight_ >= 1) ansi.up(currentHeight_);
  }
  out.flush();
  // The after-output hook runs only if the before-output hook did. The start time is reset only
  // now because the final drawing needs it for the duration.
  if (printedAnything0_) {
    afterOutput_();
    printedAnything0_.reset();
  }
  done_.clear();
  ongoing_.clear();
  currentHeight_ = 0;
  sizeHintOpt_.reset();
}

}  // namespace dirizada::cache::loggers
