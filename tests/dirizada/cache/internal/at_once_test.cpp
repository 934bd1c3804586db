#include "dirizada/cache/internal/at_once.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/failure.h"
#include "support/manual_executor.h"

namespace dirizada::cache::internal {
namespace {

using platform::ExecutionContext;
using testing_support::ManualExecutor;
using util::Task;

class AtOnceTest : public testing::Test {
 protected:
  std::shared_ptr<ManualExecutor> executor_ = std::make_shared<ManualExecutor>();
  ExecutionContext context_{executor_};
  int calls_ = 0;

  Task<int> timesTen(const Task<int>& first) {
    return thenAtOnce(first, [this](int value) {
      ++calls_;
      return Task<int>::point(value * 10);
    });
  }
};

std::string failureText(const platform::Future<int>& future) {
  try {
    future.get();
  } catch (...) {
    return platform::describe(std::current_exception());
  }
  return "no failure";
}

TEST_F(AtOnceTest, AReadyTaskIsFollowedInTheSameStepWithoutAJob) {
  const platform::Future<int> result = timesTen(Task<int>::point(4)).future(context_);
  ASSERT_TRUE(result.isCompleted());
  EXPECT_EQ(result.get(), 40);
  EXPECT_EQ(executor_->pending(), 0u);
}

TEST_F(AtOnceTest, ATaskNotDoneYetIsFollowedOnceItIs) {
  const platform::Future<int> result = timesTen(Task<int>::delay([] { return 4; })).future(context_);
  EXPECT_FALSE(result.isCompleted());
  EXPECT_EQ(calls_, 0);
  executor_->runAll();
  ASSERT_TRUE(result.isCompleted());
  EXPECT_EQ(result.get(), 40);
  EXPECT_EQ(calls_, 1);
}

TEST_F(AtOnceTest, FailuresPassAndTheNextStepsOwnAreKept) {
  const auto ioFailure = std::make_exception_ptr(platform::ioFailure("gone"));
  const struct {
    const char* name;
    Task<int> task;
    std::string expected;
  } cases[] = {
      {"failed ready task", timesTen(Task<int>::fail(ioFailure)), "java.io.IOException: gone"},
      {"failed task done later", timesTen(Task<int>::delay([]() -> int { throw platform::ioFailure("late"); })),
       "java.io.IOException: late"},
      {"next step raising",
       thenAtOnce(Task<int>::point(1), [](int) -> Task<int> { throw platform::ioFailure("step"); }),
       "java.io.IOException: step"},
      {"next step raising a linkage failure",
       thenAtOnce(Task<int>::point(1),
                  [](int) -> Task<int> {
                    throw platform::LinkageFailure(std::string("no libz"), "java.lang.UnsatisfiedLinkError");
                  }),
       "dirizada.util.Task$WrappedException: java.lang.UnsatisfiedLinkError: no libz"},
  };
  for (const auto& c : cases) {
    const platform::Future<int> result = c.task.future(context_);
    executor_->runAll();
    EXPECT_EQ(failureText(result), c.expected) << c.name;
  }
  EXPECT_EQ(calls_, 0);
}

}  // namespace
}  // namespace dirizada::cache::internal
