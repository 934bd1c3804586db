/*
 * Runs parallelFor on pools of one to four threads and checks that indices run once, that the
 * calling thread takes part, and which failure comes back. Latches force the interleavings that
 * matter, instead of sleeps. The tests that leave helper jobs queued behind a busy thread end with
 * drain, so those jobs get their turn while the test's locals still exist.
 */
#include "platform/parallel_for.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace platform {
namespace {

using namespace std::chrono_literals;

// Bounds the timed waits, so that a deadlock shows as a failed check.
constexpr auto kPatience = 30s;

ExecutionContext poolOf(std::size_t threads) {
  return ExecutionContext(FixedThreadPool::create(threads, numberedThreadNames("parallel-for-test")));
}

// Waits until every job queued on the context so far has run (the pool is
// a FIFO on one thread).
void drain(const ExecutionContext& context) {
  CountDownLatch done(1);
  context.execute([&] { done.countDown(); });
  ASSERT_TRUE(done.await(kPatience));
}

TEST(ParallelFor, RunsEveryIndexOnce) {
  const ExecutionContext context = poolOf(4);
  struct Case {
    std::size_t count;
    std::size_t helpers;
  };
  // An empty range, more helpers than indices, the caller alone, and more helpers (16) than the
  // pool has threads (4).
  for (const Case& c : {Case{0, 4}, Case{1, 4}, Case{2, 0}, Case{1000, 3}, Case{1000, 16}}) {
    SCOPED_TRACE(std::to_string(c.count) + " indices, " + std::to_string(c.helpers) + " helpers");
    std::vector<std::atomic<int>> runs(c.count);
    parallelFor(context, c.count, c.helpers, [&](std::size_t index) { runs[index].fetch_add(1); });
    for (std::size_t index = 0; index < c.count; ++index) EXPECT_EQ(runs[index].load(), 1) << index;
  }
}

TEST(ParallelFor, HelpersWorkBesideTheCaller) {
  // Each index waits for the other: the range ends only when a pool thread
  // takes one of them while the caller runs the other.
  const ExecutionContext context = poolOf(2);
  // If one thread ran both indices in turn, the first would wait out kPatience with the count
  // still at 1, and met would turn false.
  CountDownLatch both(2);
  std::atomic<bool> met{true};
  parallelFor(context, 2, 1, [&](std::size_t) {
    both.countDown();
    if (!both.await(kPatience)) met = false;
  });
  EXPECT_TRUE(met);
}

TEST(ParallelFor, ACallerOnThePoolsOnlyThreadDoesEveryIndex) {
  const ExecutionContext context = poolOf(1);
  CountDownLatch done(1);
  std::vector<std::thread::id> ranOn(100);
  std::thread::id caller;
  context.execute([&] {
    caller = std::this_thread::get_id();
    // This job holds the pool's one thread, so the 8 helpers cannot start before it returns.
    // Waiting here for helpers that have not started would deadlock.
    parallelFor(context, ranOn.size(), 8, [&](std::size_t index) { ranOn[index] = std::this_thread::get_id(); });
    done.countDown();
  });
  ASSERT_TRUE(done.await(kPatience));
  for (const std::thread::id& thread : ranOn) EXPECT_EQ(thread, caller);
  drain(context);
}

TEST(ParallelFor, ABusyPoolLeavesTheWorkToTheCaller) {
  const ExecutionContext context = poolOf(1);
  CountDownLatch busy(1), release(1);
  context.execute([&] {
    busy.countDown();
    release.await();
  });
  // From here on the pool thread is known to sit in release.await(), so helper jobs can do no more
  // than queue.
  ASSERT_TRUE(busy.await(kPatience));
  std::vector<std::thread::id> ranOn(100);
  {
    // Destroyed before the helper jobs start: they must not touch it.
    const std::function<void(std::size_t)> body = [&](std::size_t index) { ranOn[index] = std::this_thread::get_id(); };
    parallelFor(context, ranOn.size(), 8, body);
  }
  for (const std::thread::id& thread : ranOn) EXPECT_EQ(thread, std::this_thread::get_id());
  // The queued helper jobs can start now, after body is gone; drain keeps the test alive until
  // they have run.
  release.countDown();
  drain(context);
}

TEST(ParallelFor, RethrowsTheLowestFailureAfterRunningEverythingBelowIt) {
  const ExecutionContext context = poolOf(4);
  constexpr std::size_t kFirstFailing = 3;
  for (int round = 0; round < 50; ++round) {
    std::vector<std::atomic<int>> runs(200);
    try {
      parallelFor(context, runs.size(), 4, [&](std::size_t index) {
        runs[index].fetch_add(1);
        // Indices 3 to 199 all throw, on several threads at once, yet the failure to come back is
        // always that of index 3.
        if (index >= kFirstFailing) throw std::runtime_error(std::to_string(index));
      });
      FAIL() << "no failure rethrown";
    } catch (const std::runtime_error& failure) {
      ASSERT_EQ(std::string(failure.what()), std::to_string(kFirstFailing)) << "round " << round;
    }
    for (std::size_t index = 0; index <= kFirstFailing; ++index) ASSERT_EQ(runs[index].load(), 1) << index;
    // Indices above 3 may run or be skipped, depending on timing, but none may run twice.
    for (const auto& count : runs) ASSERT_LE(count.load(), 1);
  }
}

TEST(ParallelFor, AloneTheCallerStopsAtTheFirstFailure) {
  const ExecutionContext context = poolOf(1);
  std::vector<int> runs(10, 0);
  EXPECT_THROW(parallelFor(context, runs.size(), 0,
                           [&](std::size_t index) {
                             ++runs[index];
                             if (index == 4) throw std::runtime_error("four");
                           }),
               std::runtime_error);
  // Without helpers the order is strict: index 4 counts itself before it throws, so five ones are
  // followed by five zeros.
  EXPECT_EQ(runs, (std::vector<int>{1, 1, 1, 1, 1, 0, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace platform
