/*
 * Checks how the launcher measures the terminal and keeps the size in the run folder's terminfo
 * file, where it is written at the start and again whenever it changes. A fake probe stands in for
 * the console, the native size and tput, and can hold tput queries so that a test can act in the
 * middle of one. Preparing the folder writes the first size on the caller's thread; a propagator
 * thread then follows changes until it is stopped. The file tests cover stale content, links and
 * directories in the file's place.
 */
#include "brod/launcher/terminal_propagation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "platform/concurrency.h"
#include "support/case_name.h"
#include "support/temp_dir.h"
#include "support/threads.h"
#include "support/wait_until.h"

namespace brod::launcher {
namespace {

using testing_support::readWhole;
using testing_support::TempDir;
using testing_support::threadCount;

// The propagator thread calls the probe while the test changes it. What changes during a run,
// namely native, holdTput and activeTput, is guarded by the mutex; the plain fields have to be set
// before propagation starts.
class FakeProbe : public TerminalProbe {
 public:
  bool console = true;
  bool tputAvailable = true;
  bool tputFailsWhenShown = false;
  mutable std::mutex mutex;
  std::optional<std::string> native;
  int columns = 90, rows = 33;
  mutable std::atomic<int> tputCalls{0};
  // While held, tput queries wait; activeTput counts those under way.
  mutable std::condition_variable tputChanged;
  bool holdTput = false;
  mutable int activeTput = 0;

  bool consoleAttached() const override { return console; }
  std::optional<std::string> nativeSize() const override {
    std::lock_guard lock(mutex);
    return native;
  }
  int tputDimension(std::string_view capability, bool showErrors) const override {
    ++tputCalls;
    {
      // The inner block gives up the lock before the throw or return below, so the query has
      // already left the active count by then.
      std::unique_lock lock(mutex);
      ++activeTput;
      tputChanged.notify_all();
      // Waiting releases the mutex, which lets setHoldTput take it and end the hold.
      tputChanged.wait(lock, [&] { return !holdTput; });
      --activeTput;
      tputChanged.notify_all();
    }
    // With tputFailsWhenShown, tput fails only for calls that show errors, so it can pass the
    // check for its existence and still fail at the real measurement.
    if (!tputAvailable || (showErrors && tputFailsWhenShown)) throw std::runtime_error("tput failed");
    return capability == "cols" ? columns : rows;
  }
  void resize(std::string size) {
    std::lock_guard lock(mutex);
    native = std::move(size);
  }
  void setHoldTput(bool hold) {
    std::lock_guard lock(mutex);
    holdTput = hold;
    tputChanged.notify_all();
  }
  /// Waits until `count` tput queries are under way.
  bool awaitActiveTput(int count) const {
    // Gives up after five seconds and returns false, so a propagator that never measures fails the
    // test instead of hanging it.
    std::unique_lock lock(mutex);
    return tputChanged.wait_for(lock, std::chrono::seconds(5), [&] { return activeTput == count; });
  }
  int activeTputNow() const {
    std::lock_guard lock(mutex);
    return activeTput;
  }
};

struct MeasureCase {
  const char* name;
  bool console;
  std::optional<std::string> native;
  bool tputAvailable;
  bool tputFailsWhenShown;
  const char* expected;
};

class MeasureTest : public ::testing::TestWithParam<MeasureCase> {};

TEST_P(MeasureTest, PrefersNativeThenTputThenFixedTexts) {
  const MeasureCase& c = GetParam();
  auto probe = std::make_shared<FakeProbe>();
  probe->console = c.console;
  probe->native = c.native;
  probe->tputAvailable = c.tputAvailable;
  probe->tputFailsWhenShown = c.tputFailsWhenShown;
  TerminalPropagation propagation(probe);
  EXPECT_EQ(propagation.measure(propagation.checkTputExists()), c.expected);
}

// Without a console the native size is ignored and the text is "0 0". If tput is missing from the
// start the fixed text is "78 24", but if it fails only when measuring, the text is "0 0" again.
INSTANTIATE_TEST_SUITE_P(Sources, MeasureTest,
                         ::testing::Values(MeasureCase{"no console", false, "80 24", true, false, "0 0"},
                                           MeasureCase{"native", true, "120 40", true, false, "120 40"},
                                           MeasureCase{"tput", true, std::nullopt, true, false, "90 33"},
                                           MeasureCase{"nothing measures", true, std::nullopt, false, false, "78 24"},
                                           MeasureCase{"tput fails later", true, std::nullopt, true, true, "0 0"}),
                         testing_support::CaseName());

TEST(TerminalPropagation, WritesOnlyWhenTheTextChanges) {
  TempDir folder;
  auto probe = std::make_shared<FakeProbe>();
  probe->console = false;
  TerminalPropagation propagation(probe);
  propagation.writeTerminalDims(false, folder.path());
  EXPECT_EQ(readWhole(folder / "terminfo"), "0 0");
  // Deleting the file makes a second write visible. It stays away because the size is compared
  // with the text last written, not with what is on disk.
  std::filesystem::remove(folder / "terminfo");
  propagation.writeTerminalDims(false, folder.path());
  EXPECT_FALSE(std::filesystem::exists(folder / "terminfo"));
}

TEST(TerminalPropagation, PrepareReplacesAStaleFileAndFollowsResizes) {
  TempDir folder;
  folder.write("terminfo", "1 1");
  auto probe = std::make_shared<FakeProbe>();
  probe->native = "80 24";
  TerminalPropagation propagation(probe);
  ASSERT_TRUE(propagation.nativeTerminalUsable());
  // Counted after the propagation object exists, so the one extra thread is due to
  // prepareBrodRunFolder.
  const std::size_t threadsBefore = threadCount();
  propagation.prepareBrodRunFolder(folder.path());
  EXPECT_EQ(threadCount(), threadsBefore + 1) << "a propagator thread watches the size";
  EXPECT_EQ(readWhole(folder / "terminfo"), "80 24");
  EXPECT_TRUE(std::filesystem::is_directory(folder / "sandbox"));

  // The watcher notices the new size by itself and in its own time, hence the wait instead of a
  // direct check.
  probe->resize("100 30");
  EXPECT_TRUE(testing_support::waitUntil([&] { return readWhole(folder / "terminfo") == "100 30"; }));
  std::filesystem::directory_iterator entries(folder.path());
  // The two entries are terminfo and sandbox.
  EXPECT_EQ(std::distance(entries, std::filesystem::directory_iterator()), 2)
      << "no temporary files are left beside terminfo";
  EXPECT_EQ(probe->tputCalls, 0) << "tput is not asked when the native size works";
}

TEST(TerminalPropagation, WithoutAConsoleTheFileIsWrittenOnce) {
  TempDir folder;
  auto probe = std::make_shared<FakeProbe>();
  probe->console = false;
  TerminalPropagation propagation(probe);
  const std::size_t threadsBefore = threadCount();
  propagation.prepareBrodRunFolder(folder.path());
  EXPECT_EQ(readWhole(folder / "terminfo"), "0 0");
  EXPECT_EQ(threadCount(), threadsBefore) << "no thread watches a size that cannot change";
  EXPECT_EQ(probe->tputCalls, 0);
}

// A tput query runs a child whose output goes through a temporary file; the
// launcher's exit right after stop() must not cut one off.
TEST(TerminalPropagation, StopWaitsOutAMeasurementUnderWay) {
  TempDir folder;
  auto probe = std::make_shared<FakeProbe>();
  TerminalPropagation propagation(probe);
  ASSERT_FALSE(propagation.nativeTerminalUsable());
  propagation.prepareBrodRunFolder(folder.path());
  // The hold must come after the folder is prepared: the first measurement runs on this thread and
  // would wait for a release that never comes.
  probe->setHoldTput(true);
  ASSERT_TRUE(probe->awaitActiveTput(1)) << "the propagator measures again";

  // Starts at -1, so that a 0 can only have come from the stopper thread after stop() returned.
  std::atomic<int> activeWhenStopped{-1};
  platform::CountDownLatch stopping(1);
  std::thread stopper([&] {
    stopping.countDown();
    propagation.stop();
    activeWhenStopped = probe->activeTputNow();
  });
  // Makes sure the stopper thread is running before the query is let go. Had stop() returned with
  // the query still held, the count would read 1.
  stopping.await();
  // This has to come before the join, since stop() waits for the held query and join waits for
  // stop().
  probe->setHoldTput(false);
  stopper.join();
  EXPECT_EQ(activeWhenStopped, 0);
}

TEST(TerminalPropagation, PrepareLeavesRegularFileOfTheSameTextAndReplacesAnythingElse) {
  // Only a regular file holding exactly "0 0" may keep its old time stamp; every other row must
  // end as a new regular file with that text. The longer text "0 0 0" guards against comparing
  // just the beginning.
  struct Case {
    const char* name;
    std::function<void(TempDir&)> make;
    bool kept;
  };
  const Case cases[] = {
      {"missing", [](TempDir&) {}, false},
      {"same text", [](TempDir& dir) { dir.write("terminfo", "0 0"); }, true},
      {"longer text", [](TempDir& dir) { dir.write("terminfo", "0 0 0"); }, false},
      {"other text", [](TempDir& dir) { dir.write("terminfo", "9 9"); }, false},
      {"directory", [](TempDir& dir) { dir.write("terminfo/inner", "0 0"); }, false},
      {"link to the same text",
       [](TempDir& dir) {
         dir.write("elsewhere", "0 0");
         std::error_code unsupported;  // Wine makes no links: the row is then the missing file's
         std::filesystem::create_symlink(dir / "elsewhere", dir / "terminfo", unsupported);
       },
       false},
  };
  for (const Case& c : cases) {
    TempDir folder;
    c.make(folder);
    // An old stamp on whatever is there tells a kept file from a new one.
    // Whole seconds: some file systems (and Wine) keep no finer stamps.
    const auto old = std::chrono::floor<std::chrono::seconds>(std::filesystem::file_time_type::clock::now() -
                                                              std::chrono::hours(24 * 365));
    // The error is ignored because the row with no file has nothing to stamp.
    std::error_code none;
    std::filesystem::last_write_time(folder / "terminfo", old, none);
    auto probe = std::make_shared<FakeProbe>();
    probe->console = false;
    TerminalPropagation(probe).prepareBrodRunFolder(folder.path());
    // symlink_status looks at the entry itself; is_regular_file on the plain path would follow a
    // link and accept one left in place.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(folder / "terminfo"))) << c.name;
    EXPECT_EQ(readWhole(folder / "terminfo"), "0 0") << c.name;
    EXPECT_EQ(std::filesystem::last_write_time(folder / "terminfo") == old, c.kept) << c.name;
    EXPECT_TRUE(std::filesystem::is_directory(folder / "sandbox")) << c.name;
  }
}

TEST(TerminalPropagation, AFailedFirstWriteReachesTheCaller) {
  TempDir folder;
  // A regular file in the folder's place makes the first write fail. The probe itself works, so
  // the exception comes from the file system and must not be lost on a background thread.
  folder.write("run", "a file where the run folder should be");
  TerminalPropagation propagation(std::make_shared<FakeProbe>());
  EXPECT_ANY_THROW(propagation.prepareBrodRunFolder(folder / "run"));
}

}  // namespace
}  // namespace brod::launcher
