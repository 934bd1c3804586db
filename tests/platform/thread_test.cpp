/*
 * Checks that a thread carries its full name, that a move passes on the duty to join, and that
 * destruction and repeated joins behave.
 */
#include "platform/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <utility>

#include "platform/concurrency.h"
#include "platform/thread_name.h"

namespace platform {
namespace {

TEST(Thread, RunsTheBodyUnderItsNameAndIsJoinedWhenDestroyed) {
  std::string seen;
  std::atomic<bool> finished{false};
  // Holds the body back until countDown, so the checks inside the block run while it is surely
  // unfinished.
  CountDownLatch mayFinish(1);
  {
    Thread thread = Thread::start("inPump-a name longer than the fifteen bytes the OS keeps", [&] {
      mayFinish.await();
      seen = currentThreadName();
      finished = true;
    });
    EXPECT_TRUE(thread.joinable());
    Thread moved = std::move(thread);
    EXPECT_FALSE(thread.joinable());
    EXPECT_TRUE(moved.joinable());
    // The body is still held here, so only a join can see it finished.
    EXPECT_FALSE(finished);
    mayFinish.countDown();
  }
  EXPECT_TRUE(finished) << "destruction waits for the body";
  // The body wrote this plain string, so it may be read here only after the join.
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
