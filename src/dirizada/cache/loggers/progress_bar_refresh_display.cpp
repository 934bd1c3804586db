/*
 * Each changed tick becomes one string of text and cursor movements, assembled in frame_ and
 * written at once. Between calls the cursor rests at the top of the running blocks, so the next
 * tick overwrites them, and currentHeight_ holds how many blocks lie below it. Successful entries
 * are drawn first and end up above the new resting place, while leftover rows are blanked. stop
 * erases what remains and resets the state, so it belongs after the last update.
 */
#include "dirizada/cache/loggers/progress_bar_refresh_display.h"

#include <charconv>
#include <cmath>

#include "dirizada/cache/internal/console_dim.h"
#include "dirizada/cache/internal/terminal.h"
#include "dirizada/cache/loggers/progress_text.h"
#include "platform/byte_stream.h"
#include "platform/clock.h"

namespace dirizada::cache::loggers {
namespace {

using Ansi = internal::Terminal::Ansi;

// Counts below one unit, negative ones included, print as plain digits and B. 1536 gives exponent
// 1 and 1536 / 1024, hence "1.5 KiB"; 1048575 is still below 1024 squared and reads "1024.0 KiB",
// as rounding the quotient does not move it to the next unit.
void appendByteCount(std::string& text, std::int64_t bytes, bool si) {
  const int unit = si ? 1000 : 1024;
  if (bytes < unit) {
    char digits[24];
    text.append(digits, std::to_chars(digits, digits + sizeof digits, bytes).ptr);
    text += 'B';
    return;
  }
  // The largest power of the unit within the count, up to the sixth, found
  // with integers. The texts have always cut by the quotient of the
  // logarithms, whose rounding can tip it only at a count this close to a
  // power; there it still decides.
  std::int64_t powers[7] = {1};
  int exponent = 0;
  // Comparing with bytes / unit before multiplying keeps the next power within the count, so it
  // cannot overflow.
  while (exponent < 6 && powers[exponent] <= bytes / unit) {
    powers[exponent + 1] = powers[exponent] * unit;
    ++exponent;
  }
  const double margin = static_cast<double>(bytes) * 1e-9;
  if (static_cast<double>(bytes - powers[exponent]) < margin ||
      (exponent < 6 && static_cast<double>(powers[exponent] * unit - bytes) < margin)) {
    exponent =
        std::min(static_cast<int>(std::log(static_cast<double>(bytes)) / std::log(static_cast<double>(unit))), 6);
    // The logarithms may pick an exponent the loop did not reach, so the powers are filled in
    // again up to it.
    for (int at = 1; at <= exponent; ++at) powers[at] = powers[at - 1] * unit;
  }
  appendFixed(text, static_cast<double>(bytes) / static_cast<double>(powers[exponent]), 1);
  text += ' ';
  text += (si ? "kMGTPE" : "KMGTPE")[exponent - 1];
  if (!si) text += 'i';
  text += 'B';
}

void appendDownloadStatus(std::string& text, const DownloadInfo& info, bool finished, std::int64_t now) {
  std::optional<double> shown = info.fraction();
  // With an unknown length the bar is full once finished and empty before the first byte; in
  // between it stays blank, without a percentage.
  if (!shown && finished) shown = 1.0;
  if (!shown && info.downloaded == 0) shown = 0.0;
  if (shown) {
    const double fraction = displayedFraction(*shown);
    // Truncation fills the tenth cell only at 1.0: a fraction of 0.9996 reads "100.0%" but draws
    // nine cells.
    const int cells = std::clamp(static_cast<int>(fraction * 10), 0, 10);
    appendFixed(text, fraction * 100, 1, 5);
    text += "% [";
    text.append(static_cast<std::size_t>(cells), info.watching ? '.' : '#');
    text.append(static_cast<std::size_t>(10 - cells), ' ');
    text += "] ";
  } else {
    // Seven spaces replace the five-character percentage and "% ", so the bracket keeps its
    // column.
    text += "       [          ] ";
  }
  appendByteCount(text, info.downloaded, false);
  if (const auto rate = info.rate(now)) {
    text += " (";
    appendByteCount(text, static_cast<std::int64_t>(*rate), false);
    text += " / s)";
  }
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

void appendStatus(std::string& text, const RefreshInfo& info, bool finished, std::int64_t now) {
  if (const auto* download = std::get_if<DownloadInfo>(&info)) {
    appendDownloadStatus(text, *download, finished, now);
  } else {
    text += checkStatus(std::get<CheckUpdateInfo>(info), finished);
  }
}

// Erase-line, the text cut to the width, a newline.
void appendTruncatedLine(std::string& text, const std::string& line, int width) {
  // The row may still hold longer text from the previous tick, so it is erased before being
  // overwritten.
  Ansi(text).clearLine(2);
  RefreshDisplay::appendTruncated(text, line, width);
  text += '\n';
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

// The whole redraw is built first and written in one piece: a tick costs
// one write, and no allocation per entry once the frame's buffer has grown.
void ProgressBarRefreshDisplay::update(platform::OutputStream& out, const RefreshEntries& done,
                                       const RefreshEntries& running, bool changed) {
  // Without a change both lists are empty, and going on would blank the blocks of downloads still
  // running.
  if (!changed) return;
  const int width = width_();
  const std::int64_t now = clock_.currentTimeMillis();
  frame_.clear();
  int drawn = 0;
  for (const RefreshEntry& entry : done) {
    if (isChecksumOrListing(entry.first)) continue;
    drawBlock(entry, true, width, now);
    ++drawn;
  }
  for (const RefreshEntry& entry : running) drawBlock(entry, false, width, now);
  drawn += static_cast<int>(running.size());
  // If three blocks were running and one has finished, one failed and one goes on, two are drawn
  // and one is blanked.
  if (drawn < currentHeight_) eraseBlocks(frame_, currentHeight_ - drawn);
  Ansi ansi(frame_);
  // Climbs past the running blocks only, which leaves the finished ones out of reach of the next
  // redraw.
  for (std::size_t i = 0; i < running.size(); ++i) ansi.up(2);
  ansi.left(10000);
  out.write(frame_);
  out.flush();
  currentHeight_ = static_cast<int>(running.size());
}

void ProgressBarRefreshDisplay::drawBlock(const RefreshEntry& entry, bool finished, int width, std::int64_t now) {
  // The hook runs before the frame is written, so whatever it prints comes ahead of the first
  // block.
  if (!printedAnything0_) {
    beforeOutput_();
    printedAnything0_ = true;
  }
  // The cursor movements count two rows per block, so the URL is cut rather than left to wrap onto
  // another row.
  appendTruncatedLine(frame_, entry.first, width);
  Ansi(frame_).clearLine(2);
  frame_ += "  ";
  appendStatus(frame_, entry.second, finished, now);
  frame_ += '\n';
}

// Going down two rows per block and up two again leaves the cursor on its starting row, which both
// callers rely on.
void ProgressBarRefreshDisplay::eraseBlocks(std::string& frame, int blocks) {
  Ansi ansi(frame);
  for (int line = 0; line < 2 * blocks; ++line) {
    ansi.clearLine(2);
    ansi.down(1);
  }
  for (int block = 0; block < blocks; ++block) ansi.up(2);
}

void ProgressBarRefreshDisplay::stop(platform::OutputStream& out) {
  frame_.clear();
  eraseBlocks(frame_, currentHeight_);
  if (!frame_.empty()) out.write(frame_);
  out.flush();
  // Pairs with the hook in drawBlock; clearing the flag lets a later session run both hooks again.
  if (printedAnything0_) {
    afterOutput_();
    printedAnything0_ = false;
  }
  currentHeight_ = 0;
}

void ProgressBarRefreshDisplay::truncatedPrintln(platform::OutputStream& out, const std::string& text, int width) {
  std::string line;
  appendTruncatedLine(line, text, width);
  out.write(line);
}

std::string ProgressBarRefreshDisplay::byteCount(std::int64_t bytes, bool si) {
  std::string text;
  appendByteCount(text, bytes, si);
  return text;
}

std::string ProgressBarRefreshDisplay::display(const RefreshInfo& info, bool finished, std::int64_t now) {
  std::string text;
  appendStatus(text, info, finished, now);
  return text;
}

std::string ProgressBarRefreshDisplay::formatTimestamp(std::int64_t time) { return platform::formatLocalSeconds(time); }

}  // namespace dirizada::cache::loggers
