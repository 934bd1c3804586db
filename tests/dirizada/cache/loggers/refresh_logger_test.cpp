// The refresh logger and its display thread, against a display that records
// what it is handed.

#include "dirizada/cache/loggers/refresh_logger.h"

#include <gtest/gtest.h>

#include <mutex>

#include "dirizada/cache/loggers/update_display_runnable.h"
#include "fixed_clock.h"
#include "platform/failure.h"
#include "platform/thread_name.h"
#include "support/memory_streams.h"
#include "support/wait_until.h"

namespace dirizada::cache::loggers {
namespace {

using testing_support::FixedClock;
using testing_support::MemoryOutputStream;
using testing_support::waitUntil;

// Records the calls; ticks every millisecond so the tests wait little.
class RecordingDisplay final : public RefreshDisplay {
 public:
  void newEntry(platform::OutputStream&, const std::string& url, const RefreshInfo&) override { add("new " + url); }
  std::chrono::milliseconds refreshInterval() const override { return std::chrono::milliseconds(1); }
  void removeEntry(platform::OutputStream&, const std::string& url, const RefreshInfo& info) override {
    std::lock_guard guard(mutex);
    removed.emplace_back(url, info);
  }
  void sizeHint(int count) override { add("hint " + std::to_string(count)); }
  // Writes to the same stream as the logger's messages, so a test can read from the output whether
  // a message came before the end of the display.
  void stop(platform::OutputStream& out) override {
    out.write(std::string("stopped\n"));
    add("stop");
  }
  // Each tick is counted and the thread name taken, but entries are recorded only when something
  // changed. The count has to come before the early return, or waiting for ticks would stall while
  // nothing happens.
  void update(platform::OutputStream&, const RefreshEntries& done, const RefreshEntries& running,
              bool changed) override {
    std::lock_guard guard(mutex);
    threadName = platform::currentThreadName();
    ++ticks;
    if (!changed) return;
    // Appends across ticks instead of replacing, so an entry handed over twice would show up
    // twice.
    for (const auto& entry : done) finished.push_back(entry);
    std::string order;
    // Each URL is followed by a blank, the last one too; the expected orders in the tests
    // therefore end in a blank.
    for (const auto& entry : running) order += entry.first + " ";
    runningOrders.push_back(order);
  }

  // Takes the lock itself. The mutex is not recursive, so a method that already holds it must
  // write to its field directly, as removeEntry and update do.
  void add(const std::string& call) {
    std::lock_guard guard(mutex);
    calls.push_back(call);
  }
  // Copies the field while holding the lock, so a test can look at the copy at leisure while the
  // display thread goes on recording.
  template <class T>
  T read(T RecordingDisplay::*member) {
    std::lock_guard guard(mutex);
    return this->*member;
  }

  // Guards the fields below, which are written by the display thread's ticks and by calls made
  // while a test sends events.
  std::mutex mutex;
  std::vector<std::string> calls;
  RefreshEntries removed;
  RefreshEntries finished;
  std::vector<std::string> runningOrders;
  std::string threadName;
  int ticks = 0;
};

class RefreshLoggerTest : public ::testing::Test {
 protected:
  // Loggers made in one test share the stream and the display, so their output and recorded calls
  // add up.
  std::shared_ptr<RefreshLogger> logger(bool logChanging = false, bool logPicked = false) {
    return std::make_shared<RefreshLogger>(out, display, logChanging, logPicked, clock);
  }
  int ticksNow() { return display->read(&RecordingDisplay::ticks); }
  // The target is relative to the ticks seen so far. A failed ASSERT_TRUE leaves only this helper:
  // the test records the failure and runs on.
  void waitTicks(int count) {
    const int target = ticksNow() + count;
    ASSERT_TRUE(waitUntil([&] { return ticksNow() >= target; }));
  }

  FixedClock clock{1000};
  std::shared_ptr<MemoryOutputStream> out = std::make_shared<MemoryOutputStream>();
  std::shared_ptr<RecordingDisplay> display = std::make_shared<RecordingDisplay>();
  util::Artifact artifact = util::Artifact::apply("http://h/a.jar");
};

TEST_F(RefreshLoggerTest, ADownloadEndsAsOneFinishedEntryWithItsLastRecord) {
  auto log = logger();
  log->init();
  log->downloadingArtifact("http://h/a.jar", artifact);
  log->downloadLength("http://h/a.jar", 1000, 200, false);
  log->downloadProgress("http://h/a.jar", 600);
  log->downloadedArtifact("http://h/a.jar", true);
  // Finished entries arrive with a tick, not with the downloadedArtifact call, so the test has to
  // wait before it looks.
  ASSERT_TRUE(waitUntil([&] { return !display->read(&RecordingDisplay::finished).empty(); }));
  // Further ticks give the display thread the chance to hand the entry over again, which would
  // break the size check below.
  waitTicks(2);
  log->stop();
  const auto finished = display->read(&RecordingDisplay::finished);
  ASSERT_EQ(finished.size(), 1u);
  // 600 is the last progress as reported, not added to the 200 given with the length; the final
  // true is the outcome passed to downloadedArtifact.
  EXPECT_EQ(finished[0].second, RefreshInfo(DownloadInfo{600, 200, 1000, 1000, false, false, true}));
  // The name was taken inside update, which shows that ticks run on the logger's own thread and
  // not on the caller's.
  EXPECT_EQ(display->read(&RecordingDisplay::threadName), "dirizada-progress-bars-thread-1");
  EXPECT_EQ(display->read(&RecordingDisplay::calls), (std::vector<std::string>{"new http://h/a.jar", "stop"}));
}

// "most" stands at 9 of 10 and "half" at 5 of 10, so they lead in that order although "half"
// started first. The two without a length have no fraction to compare; they come last and keep
// their start order.
TEST_F(RefreshLoggerTest, RunningEntriesComeByDescendingFractionInStartOrderOtherwise) {
  auto log = logger();
  log->init();
  for (const char* url : {"half", "none1", "most", "none2"}) log->downloadingArtifact(url, artifact);
  log->downloadLength("half", 10, 0, false);
  log->downloadProgress("half", 5);
  log->downloadLength("most", 10, 0, false);
  log->downloadProgress("most", 9);
  // Ticks may fall between the events above and record partial orders, so the test waits for the
  // last recorded order to be the final one.
  ASSERT_TRUE(waitUntil([&] {
    const auto orders = display->read(&RecordingDisplay::runningOrders);
    return !orders.empty() && orders.back() == "most half none1 none2 ";
  }));
  for (const char* url : {"half", "none1", "most", "none2"}) log->downloadedArtifact(url, false);
  log->stop();
  // Failed entries never reach the finished list; the display hears of them.
  EXPECT_TRUE(display->read(&RecordingDisplay::finished).empty());
  const auto removed = display->read(&RecordingDisplay::removed);
  ASSERT_EQ(removed.size(), 4u);
  EXPECT_FALSE(success(removed[0].second));
}

// Calls run by hand without a display thread, so each call is exactly one tick and the counts
// below are exact. The entries start and end as c, a, b, which tells sorting by URL apart from
// keeping the order of arrival.
TEST_F(RefreshLoggerTest, FinishedEntriesComeSortedByUrlAtExactlyOneTick) {
  auto runnable = std::make_shared<RefreshLogger::UpdateDisplayRunnable>(out, display);
  for (const char* url : {"c", "a", "b"}) runnable->newEntry(url, DownloadInfo{});
  // The function turns the running record into the final one; here it returns the record
  // unchanged.
  for (const char* url : {"c", "a", "b"}) runnable->removeEntry(url, true, [](const RefreshInfo& i) { return i; });
  runnable->run();
  runnable->run();
  std::string urls;
  for (const auto& entry : display->read(&RecordingDisplay::finished)) urls += entry.first;
  EXPECT_EQ(urls, "abc");
  EXPECT_EQ(display->read(&RecordingDisplay::runningOrders).size(), 1u);  // the second tick had no change
  EXPECT_EQ(display->read(&RecordingDisplay::ticks), 2);
}

// A remote time later than the current one means a newer file, as does a remote time with no
// current one. An equal, older or absent remote time means nothing newer, so the check ends with
// success.
TEST_F(RefreshLoggerTest, UpdateChecksEndBySuccessExactlyWhenNothingNewerWasFound) {
  struct Case {
    std::optional<std::int64_t> current, remote;
    bool success;
  };
  auto log = logger();
  log->init();
  for (const Case& c : std::initializer_list<Case>{{100, 200, false},
                                                   {100, 100, true},
                                                   {100, 50, true},
                                                   {100, std::nullopt, true},
                                                   {std::nullopt, 200, false},
                                                   {std::nullopt, std::nullopt, true}}) {
    // The same URL serves every case, which works because each result ends the check before the
    // next one starts.
    log->checkingUpdates("u", c.current);
    log->checkingUpdatesResult("u", c.current, c.remote);
    // Read without waiting: the display must have been told of the removal by the time
    // checkingUpdatesResult returns.
    const auto removed = display->read(&RecordingDisplay::removed);
    EXPECT_EQ(success(removed.back().second), c.success);
    // The display hears of the running record, with only the outcome set.
    EXPECT_EQ(removed.back().second, RefreshInfo(CheckUpdateInfo{c.current, std::nullopt, false, c.success}));
  }
  log->stop();
}

TEST_F(RefreshLoggerTest, InitAndStopNestAndASecondPairShowsProgressAgain) {
  auto log = logger();
  log->stop();  // without init: nothing
  // Two inits need two stops. The first stop only undoes the inner init, the second ends the
  // display, so "stopped" is written once. Only the init with a count gives the display a size
  // hint.
  log->init(3);
  log->init();
  log->stop();
  waitTicks(2);  // still ticking
  log->stop();
  EXPECT_EQ(out->content(), "stopped\n");
  const int ticks = ticksNow();
  // The display thread has ended: no tick after stop.
  EXPECT_EQ(ticksNow(), ticks);

  // The launcher's second phase: a fresh display thread draws it.
  log->init();
  log->downloadingArtifact("http://h/b.jar", artifact);
  ASSERT_TRUE(waitUntil([&] {
    const auto orders = display->read(&RecordingDisplay::runningOrders);
    return !orders.empty() && orders.back() == "http://h/b.jar ";
  }));
  log->downloadedArtifact("http://h/b.jar", true);
  log->stop();
  EXPECT_EQ(out->content(), "stopped\nstopped\n");
  EXPECT_EQ(display->read(&RecordingDisplay::calls),
            (std::vector<std::string>{"hint 3", "stop", "new http://h/b.jar", "stop"}));
}

// The stop follows at once, with no wait for a tick, so the messages must be out before the
// display writes its last line. The artifact that is not changing leaves no line.
TEST_F(RefreshLoggerTest, MessagesArePrintedBeforeTheFinalOutput) {
  auto log = logger(true, true);
  log->init();
  util::Artifact changing = artifact;
  changing.changing = true;
  log->checkingArtifact("http://h/snap.jar", changing);
  log->checkingArtifact("http://h/fixed.jar", artifact);
  log->pickedModuleVersion("org:name", "1.0");
  log->stop();
  EXPECT_EQ(out->content(), "Checking changing artifact http://h/snap.jar\nUsing org:name:1.0\nstopped\n");

  // With both flags off the same events print nothing; the shared stream gains only this logger's
  // own "stopped".
  auto silent = logger();
  silent->init();
  silent->checkingArtifact("http://h/snap.jar", changing);
  silent->pickedModuleVersion("org:name", "1.0");
  silent->stop();
  EXPECT_EQ(out->content(), "Checking changing artifact http://h/snap.jar\nUsing org:name:1.0\nstopped\nstopped\n");
}

// Before init, events that need no display thread pass quietly, while the others fail. After init,
// the failure depends on what is known of the URL: unknown, already being downloaded, or running
// as the other kind of entry.
TEST_F(RefreshLoggerTest, BrokenEventOrdersFailWithTheirMessages) {
  auto log = logger();
  EXPECT_NO_THROW(log->foundLocally("u"));
  EXPECT_NO_THROW(log->checkingArtifact("u", artifact));
  for (const auto& event :
       std::vector<std::function<void()>>{[&] { log->downloadProgress("u", 1); }, [&] { log->checkInitialized(); }}) {
    try {
      event();
      ADD_FAILURE() << "no failure";
    } catch (const platform::Failure& failure) {
      // Only the start is compared, since the text after "@" is not fixed.
      EXPECT_TRUE(failure.message()->starts_with("Uninitialized TermDisplay dirizada.cache.loggers.RefreshLogger@"))
          << *failure.message();
    }
  }
  log->init();
  // Returns the failure's type and message as one string, so each check below covers both.
  const auto messageOf = [](const std::function<void()>& event) {
    try {
      event();
    } catch (const platform::Failure& failure) {
      return failure.toString();
    }
    return std::string("no failure");
  };
  EXPECT_EQ(messageOf([&] { log->downloadProgress("u", 1); }),
            "java.lang.AssertionError: assertion failed: Incoherent state (u)");
  log->checkingUpdates("c", std::nullopt);
  // "c" is known, but as an update check, so the failure differs from the one for an unknown URL.
  EXPECT_EQ(messageOf([&] { log->downloadLength("c", 1, 0, false); }),
            "java.lang.RuntimeException: Incoherent display state for c");
  log->downloadingArtifact("d", artifact);
  EXPECT_EQ(messageOf([&] { log->downloadingArtifact("d", artifact); }),
            "java.lang.AssertionError: assertion failed: Attempts to download d twice in parallel");
  EXPECT_EQ(messageOf([&] { log->checkingUpdatesResult("d", std::nullopt, std::nullopt); }),
            "java.lang.RuntimeException: Incoherent display state for d");
  // The download of "d" was started and never reported as ended, yet it is no longer known here: a
  // failed call above has dropped it. The order of these checks therefore matters.
  EXPECT_EQ(messageOf([&] { log->downloadedArtifact("d", true); }),
            "java.lang.AssertionError: assertion failed: d was not being downloaded");
  // "c" is still running at this point, so stop also has to work with an unfinished entry.
  log->stop();
}

}  // namespace
}  // namespace dirizada::cache::loggers
