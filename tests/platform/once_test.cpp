#include "platform/once.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace platform {
namespace {

// Threads released together: one runs the computation, and every caller,
// the ones that waited for it included, sees what it wrote.
TEST(OnceFlag, RacingCallersRunItOnceAndAllSeeItsResult) {
  for (int round = 0; round < 50; ++round) {
    OnceFlag flag;
    std::atomic<int> runs{0};
    int value = 0;
    std::atomic<bool> go{false};
    std::vector<int> seen(8, -1);
    std::vector<std::thread> threads;
    for (std::size_t index = 0; index < seen.size(); ++index) {
      threads.emplace_back([&, index] {
        while (!go.load()) std::this_thread::yield();
        callOnce(flag, [&] {
          ++runs;
          value = 42;
        });
        seen[index] = value;
      });
    }
    go = true;
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(seen, std::vector<int>(seen.size(), 42));
  }
}

TEST(OnceFlag, AFailedRunLeavesItToTheNextCaller) {
  OnceFlag flag;
  int runs = 0;
  EXPECT_THROW(callOnce(flag,
                        [&] {
                          ++runs;
                          throw std::runtime_error("first");
                        }),
               std::runtime_error);
  EXPECT_FALSE(flag.completed());
  callOnce(flag, [&] { ++runs; });
  EXPECT_TRUE(flag.completed());
  callOnce(flag, [&] { ++runs; });
  EXPECT_EQ(runs, 2);
}

// A caller that arrives while the first run is under way, and so waits for
// it, is woken when that run throws and runs the computation itself.
TEST(OnceFlag, AWaitingCallerTakesOverAFailedRun) {
  for (int round = 0; round < 50; ++round) {
    OnceFlag flag;
    std::atomic<bool> running{false};
    std::atomic<bool> secondArrived{false};
    int runs = 0;
    std::thread first([&] {
      EXPECT_THROW(callOnce(flag,
                            [&] {
                              running = true;
                              while (!secondArrived.load()) std::this_thread::yield();
                              ++runs;
                              throw std::runtime_error("first");
                            }),
                   std::runtime_error);
    });
    while (!running.load()) std::this_thread::yield();
    secondArrived = true;
    callOnce(flag, [&] { ++runs; });
    first.join();
    EXPECT_EQ(runs, 2);
  }
}

}  // namespace
}  // namespace platform
