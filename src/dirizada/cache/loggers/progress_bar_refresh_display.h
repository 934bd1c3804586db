#pragma once
// Progress bars on an ANSI terminal: each running download keeps a block of
// two lines (its URL, then percentage, bar, size and rate) at the bottom of
// the terminal, redrawn in place at every tick with a change. A download that
// finished successfully is drawn once more above them and left in the
// scroll-back; a failed one just disappears.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "dirizada/cache/loggers/refresh_display.h"

namespace platform {
class Clock;
}

namespace dirizada::cache::loggers {

class ProgressBarRefreshDisplay final : public RefreshDisplay {
 public:
  using Hook = std::function<void()>;
  /// `beforeOutput` runs before the first block, `afterOutput` at stop when
  /// something was drawn; the terminal width comes from `width`.
  ProgressBarRefreshDisplay(Hook beforeOutput, Hook afterOutput, const platform::Clock& clock,
                            std::function<int()> width);
  /// Hooks that do nothing, the system clock and the console's width.
  static std::shared_ptr<ProgressBarRefreshDisplay> create();

  void newEntry(platform::OutputStream&, const std::string&, const RefreshInfo&) override {}
  std::chrono::milliseconds refreshInterval() const override { return std::chrono::milliseconds(20); }
  void removeEntry(platform::OutputStream&, const std::string&, const RefreshInfo&) override {}
  void sizeHint(int) override {}
  void stop(platform::OutputStream& out) override;
  void update(platform::OutputStream& out, const RefreshEntries& done, const RefreshEntries& running,
              bool changed) override;

  /// Erase-line, the text cut to the width, a newline.
  static void truncatedPrintln(platform::OutputStream& out, const std::string& text, int width);
  /// "1023B", "1.0 KiB", "1024.0 KiB": units of 1024, or of 1000 with `si`.
  static std::string byteCount(std::int64_t bytes, bool si = false);
  /// The status line of one entry at `now`, without its two leading spaces.
  static std::string display(const RefreshInfo& info, bool finished, std::int64_t now);
  /// "yyyy-MM-dd HH:mm:ss" in the local time zone.
  static std::string formatTimestamp(std::int64_t time);

 private:
  /// Appends the entry's two lines to the redraw being built.
  void drawBlock(const RefreshEntry& entry, bool finished, int width, std::int64_t now);
  /// Appends the blanking of `blocks` two-line blocks below the cursor and
  /// the way back.
  static void eraseBlocks(std::string& frame, int blocks);

  Hook beforeOutput_;
  Hook afterOutput_;
  const platform::Clock& clock_;
  std::function<int()> width_;
  int currentHeight_ = 0;
  bool printedAnything0_ = false;
  /// The redraw being built, written in one piece; kept between ticks so
  /// that a tick allocates nothing once it has grown.
  std::string frame_;
};

}  // namespace dirizada::cache::loggers
