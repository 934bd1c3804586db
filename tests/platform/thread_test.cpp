#include "platform/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>

#include "platform/thread_name.h"

namespace platform {
namespace {

TEST(Thread, RunsTheBodyUnderItsNameAndIsJoinedWhenDestroyed) {
  std::string seen;
  std::atomic<bool> finished{false};
  {
    Thread thread = Thread::start("inPump-a name longer than the fifteen bytes the OS keeps", [&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      seen = currentThreadName();
      finished = true;
    });
    EXPECT_TRUE(thread.joinable());
    Thread moved = std::move(thread);
    EXPECT_FALSE(thread.joinable());
    EXPECT_TRUE(moved.joinable());
  }
  EXPECT_TRUE(finished) << "destruction waits for the body";
  EXPECT_EQ(seen, "inPump-a name longer than the fifteen bytes the OS keeps");
}

TEST(Thread, JoinIsIdempotentAndADefaultThreadHasNothingToJoin) {
  Thread none;
  EXPECT_FALSE(none.joinable());
  none.join();
  int runs = 0;
  Thread thread = Thread::start("t", [&] { ++runs; });
  thread.join();
  thread.join();
  EXPECT_FALSE(thread.joinable());
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace platform
