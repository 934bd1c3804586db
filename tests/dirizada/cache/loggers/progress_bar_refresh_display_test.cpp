// The progress-bar display: status lines, and the exact bytes of its redraws.

#include "dirizada/cache/loggers/progress_bar_refresh_display.h"

#include <gtest/gtest.h>

#include "fixed_clock.h"
#include "platform/clock.h"
#include "support/memory_streams.h"

namespace dirizada::cache::loggers {
namespace {

using testing_support::FixedClock;
using testing_support::MemoryOutputStream;

constexpr std::int64_t kStart = 1'700'000'000'000;

// Every download starts at kStart, so a row whose now is also kStart has no elapsed time and shows
// no rate.
DownloadInfo download(std::int64_t downloaded, std::optional<std::int64_t> length) {
  return DownloadInfo{downloaded, 0, length, kStart, false, false, true};
}

TEST(ProgressBarStatus, DownloadLines) {
  struct Case {
    DownloadInfo info;
    bool finished;
    std::int64_t now;
    const char* line;
  };
  // The bar rounds down to whole cells, so 99.9 % fills 9 of 10. Without a length, a running
  // download that has received bytes shows no percentage, and a finished one counts as 100 %. In
  // the resumed row, 3000 - 1000 bytes in 1 s are 1.95 KiB / s, shown as 2.0, while the bar still
  // uses all 3000 of 4000.
  for (const Case& c : std::initializer_list<Case>{
           {download(0, std::nullopt), false, kStart, "  0.0% [          ] 0B"},
           {download(2048, std::nullopt), false, kStart, "       [          ] 2.0 KiB"},
           {download(2048, std::nullopt), true, kStart, "100.0% [##########] 2.0 KiB"},
           {download(999, 1000), false, kStart, " 99.9% [######### ] 999B"},
           {download(420, 1000), false, kStart, " 42.0% [####      ] 420B"},
           {download(500, 1000).withWatching(true), false, kStart, " 50.0% [.....     ] 500B"},
           // Rate: 1200 KiB over two seconds.
           {download(1228800, 4 * 1228800), false, kStart + 2000, " 25.0% [##        ] 1.2 MiB (600.0 KiB / s)"},
           // A resumed part does not count towards the rate.
           {download(3000, 4000).withPreviouslyDownloaded(1000), false, kStart + 1000,
            " 75.0% [#######   ] 2.9 KiB (2.0 KiB / s)"},
           // More than announced, or announced as 0: a full bar.
           {download(1500, 1000), false, kStart, "100.0% [##########] 1.5 KiB"},
           {download(10, 0), false, kStart, "100.0% [##########] 10B"},
           {download(0, 0), false, kStart, "100.0% [##########] 0B"},
       }) {
    EXPECT_EQ("  " + ProgressBarRefreshDisplay::display(c.info, c.finished, c.now), "  " + std::string(c.line))
        << c.line;
  }
}

TEST(ProgressBarStatus, UpdateCheckLines) {
  const std::int64_t c = kStart, later = kStart + 60'000, earlier = kStart - 60'000;
  // The expected lines are built with the formatter itself, so the table cannot catch a change in
  // its output; the checks after the loop pin its length and the blank at index 10.
  const auto at = ProgressBarRefreshDisplay::formatTimestamp;
  struct Case {
    CheckUpdateInfo info;
    bool finished;
    std::string line;
  };
  // The first time is the local copy's, the second the remote one's: a later remote time means
  // updated, an equal one no new update, an earlier one a warning.
  for (const Case& k : std::vector<Case>{
           {{c, std::nullopt, false, true}, false, "Checking for updates since " + at(c)},
           {{std::nullopt, std::nullopt, false, true}, false, ""},
           {{c, later, true, true}, true, "Updated since " + at(c) + " (" + at(later) + ")"},
           {{c, c, true, true}, true, "No new update since " + at(c)},
           {{c, earlier, true, true},
            true,
            "Warning: local copy newer than remote one (" + at(c) + " > " + at(earlier) + ")"},
           {{c, std::nullopt, true, true}, true, "No modified time in response"},
           {{std::nullopt, later, true, true}, true, "Last update: " + at(later)},
           {{std::nullopt, std::nullopt, true, true}, true, ""},
           // What counts is the list the entry came in, not its own flag.
           {{c, c, true, true}, false, "Checking for updates since " + at(c)},
       }) {
    EXPECT_EQ(ProgressBarRefreshDisplay::display(k.info, k.finished, kStart), k.line);
  }
  EXPECT_EQ(at(kStart).size(), 19u);
  EXPECT_EQ(at(kStart)[10], ' ');
}

// The display reads width through a reference, so a test can resize between updates. The clock
// stays at kStart in these tests, which keeps rates out of the frames, and before and after count
// the hook calls.
class ProgressBarFrames : public ::testing::Test {
 protected:
  std::string take() {
    std::string all = out.content();
    std::string fresh = all.substr(seen);
    seen = all.size();
    return fresh;
  }

  FixedClock clock{kStart};
  int width = 30;
  int before = 0, after = 0;
  ProgressBarRefreshDisplay display{[&] { ++before; }, [&] { ++after; }, clock, [&] { return width; }};
  MemoryOutputStream out;
  std::size_t seen = 0;
};

TEST_F(ProgressBarFrames, RedrawsRunningBlocksInPlaceAndLeavesFinishedOnesAbove) {
  // Without the changed flag nothing is drawn, even for a running entry.
  display.update(out, {}, {{"http://h/a.jar", download(0, 100)}}, false);
  EXPECT_EQ(take(), "");

  display.update(out, {}, {{"http://h/a.jar", download(0, 100)}, {"http://h/b.pom", download(0, std::nullopt)}}, true);
  // Each block is two lines, the URL and its status. The cursor then climbs 2 lines per block and
  // returns to the left edge, so the next update overwrites from the top block.
  EXPECT_EQ(take(),
            "\x1b[2Khttp://h/a.jar\n\x1b[2K    0.0% [          ] 0B\n"
            "\x1b[2Khttp://h/b.pom\n\x1b[2K    0.0% [          ] 0B\n"
            "\x1b[2A\x1b[2A\x1b[10000D");
  EXPECT_EQ(before, 1);

  // a.jar finished; the checksum file is not drawn; b.pom goes on.
  display.update(out, {{"http://h/a.jar", download(100, 100)}, {"http://h/a.jar.sha1", download(40, 40)}},
                 {{"http://h/b.pom", download(50, 200)}}, true);
  // The finished a.jar is written first, over the old top block. The climb is only 2 lines, past
  // b.pom, so the next redraw starts below a.jar and leaves it on screen.
  EXPECT_EQ(take(),
            "\x1b[2Khttp://h/a.jar\n\x1b[2K  100.0% [##########] 100B\n"
            "\x1b[2Khttp://h/b.pom\n\x1b[2K   25.0% [##        ] 50B\n"
            "\x1b[2A\x1b[10000D");

  // The terminal got narrower; the URL line is cut, the status line is not.
  width = 10;
  display.update(out, {}, {{"http://h/b.pom", download(100, 200)}}, true);
  // The cut URL is 9 characters and an ellipsis, filling the 10 columns exactly.
  EXPECT_EQ(take(), "\x1b[2Khttp://h/\u2026\n\x1b[2K   50.0% [#####     ] 100B\n\x1b[2A\x1b[10000D");

  // b.pom failed: its block is blanked, the cursor comes back.
  display.update(out, {}, {}, true);
  EXPECT_EQ(take(), "\x1b[2K\x1b[1B\x1b[2K\x1b[1B\x1b[2A\x1b[10000D");

  display.stop(out);
  EXPECT_EQ(take(), "");
  // No block was left to erase, but the after hook still runs because frames had been drawn.
  EXPECT_EQ(after, 1);
}

TEST_F(ProgressBarFrames, StopErasesTheRunningBlocks) {
  display.update(out, {}, {{"u1", download(0, 10)}, {"u2", download(0, 10)}}, true);
  // Drops the first frame so that the next take sees only what stop writes.
  take();
  display.stop(out);
  // Four lines are erased, two for each block, before the climb back to the top.
  EXPECT_EQ(take(), "\x1b[2K\x1b[1B\x1b[2K\x1b[1B\x1b[2K\x1b[1B\x1b[2K\x1b[1B\x1b[2A\x1b[2A");
  EXPECT_EQ(after, 1);
  // Back to the fresh state: nothing to erase, no hook.
  display.stop(out);
  EXPECT_EQ(take(), "");
  EXPECT_EQ(after, 1);
}

TEST_F(ProgressBarFrames, AChangedTickWithNothingToDrawOnlyReturnsToTheLeftEdge) {
  display.update(out, {{"http://h/dir/", download(5, 5)}}, {}, true);
  EXPECT_EQ(take(), "\x1b[10000D");
  // A URL ending in a slash is not drawn, and the before hook waits until there is something to
  // draw.
  EXPECT_EQ(before, 0);
}

}  // namespace
}  // namespace dirizada::cache::loggers
