// The plain line display: start and end lines, and the periodic report.

#include "dirizada/cache/loggers/fallback_refresh_display.h"

#include <gtest/gtest.h>

#include "fixed_clock.h"
#include "support/memory_streams.h"

namespace dirizada::cache::loggers {
namespace {

using testing_support::FixedClock;
using testing_support::MemoryOutputStream;

// An empty length stands for a download whose size was not announced.
DownloadInfo download(std::int64_t downloaded, std::optional<std::int64_t> length) {
  return DownloadInfo{downloaded, 0, length, 0, false, false, true};
}

TEST(FallbackLines, StartAndEndOfDownloadsAndChecks) {
  struct Case {
    RefreshInfo info;
    bool success;
    const char* lines;
  };
  for (const Case& c : std::initializer_list<Case>{
           {download(0, std::nullopt), true, "Downloading U\nDownloaded U\n"},
           {download(0, std::nullopt), false, "Downloading U\nFailed to download U\n"},
           {download(0, std::nullopt).withWatching(true), true, "Downloading U\n(watching) Downloaded U\n"},
           {CheckUpdateInfo{}, true, "Checking U\nChecked U\n"},
           {CheckUpdateInfo{}, false, "Checking U\nFailed to check U\n"},
       }) {
    FixedClock clock(0);
    FallbackRefreshDisplay display(false, clock);
    MemoryOutputStream out;
    display.newEntry(out, "U", c.info);
    // The outcome travels inside the info handed over at the end, so a row's success flag changes
    // only the second line.
    display.removeEntry(out, "U", withSuccess(c.info, c.success));
    EXPECT_EQ(out.content(), c.lines);
  }
}

TEST(FallbackLines, Describe) {
  EXPECT_EQ(FallbackRefreshDisplay::describe(CheckUpdateInfo{}), "Checking for updates");
  // Nothing received and no length gives no text, which is why B's line in the reports further
  // down ends in a blank.
  EXPECT_EQ(FallbackRefreshDisplay::describe(download(0, std::nullopt)), "");
  EXPECT_EQ(FallbackRefreshDisplay::describe(download(1234, std::nullopt)), "(1234)");
  EXPECT_EQ(FallbackRefreshDisplay::describe(download(1234, 2938)), "(42.00 %, 1234 / 2938)");
  EXPECT_EQ(FallbackRefreshDisplay::describe(download(0, 0)), "(100.00 %, 0 / 0)");
  // 30 of 20 bytes would be 150 %; the percentage stops at 100 while the byte counts stay as they
  // are. A length of 0 likewise counts as complete.
  EXPECT_EQ(FallbackRefreshDisplay::describe(download(30, 20)), "(100.00 %, 30 / 20)");
}

TEST(FallbackLines, StillDownloadingReportsAfterFiveQuietSeconds) {
  FixedClock clock(10'000);
  FallbackRefreshDisplay display(true, clock);
  MemoryOutputStream out;
  const RefreshEntries running{{"A", download(10, 100)}, {"B", download(0, std::nullopt)}};
  // No start or end seen yet: never due.
  display.update(out, {}, running, true);
  clock.set(30'000);
  display.update(out, {}, running, true);
  EXPECT_EQ(out.content(), "");

  display.newEntry(out, "C", download(0, std::nullopt));  // quiet: no line, but the clock restarts
  clock.set(35'000);
  display.update(out, {}, running, true);
  EXPECT_EQ(out.content(), "");  // exactly 5 s: not yet
  // One millisecond more than 5 s after the entry at 30'000: the wait must be exceeded, not just
  // reached.
  clock.set(35'001);
  const RefreshEntries withC{
      {"A", download(10, 100)}, {"C", download(5, std::nullopt)}, {"B", download(0, std::nullopt)}};
  display.update(out, {}, withC, true);
  // C is seen running for the first time: not listed yet.
  EXPECT_EQ(out.content(), "Still downloading:\nA (10.00 %, 10 / 100)\nB \n\n");

  clock.set(40'002);
  // This comes 5001 ms after the last report, yet it neither writes nor restarts the wait, as the
  // report 1 ms later shows. C also still counts as seen afterwards.
  display.update(out, {}, {}, false);  // nothing handed over: nothing to report
  clock.set(40'003);
  display.update(out, {}, withC, true);
  // C is listed now because the update at 35'001 had already seen it running, and it keeps its
  // place between A and B.
  EXPECT_EQ(out.content(),
            "Still downloading:\nA (10.00 %, 10 / 100)\nB \n\n"
            "Still downloading:\nA (10.00 %, 10 / 100)\nC (5)\nB \n\n");

  display.stop(out);
  clock.set(100'000);
  display.update(out, {}, withC, true);
  // An equal size shows that nothing was added after stop, though nearly 60 s have gone by.
  EXPECT_EQ(out.content().size(), std::string("Still downloading:\nA (10.00 %, 10 / 100)\nB \n\n"
                                              "Still downloading:\nA (10.00 %, 10 / 100)\nC (5)\nB \n\n")
                                      .size());
}

}  // namespace
}  // namespace dirizada::cache::loggers
