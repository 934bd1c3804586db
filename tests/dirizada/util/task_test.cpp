#include "dirizada/util/task.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <string>
#include <thread>

#include "platform/failure.h"
#include "support/manual_executor.h"

namespace dirizada::util {
namespace {

using namespace std::chrono_literals;
using platform::CountDownLatch;
using platform::ExecutionContext;
using platform::Failure;
using platform::FixedThreadPool;
using platform::numberedThreadNames;
using testing_support::ManualExecutor;

std::exception_ptr ioError(const std::string& message) { return std::make_exception_ptr(platform::ioFailure(message)); }
std::exception_ptr linkageError() {
  return std::make_exception_ptr(platform::LinkageFailure(std::string("no libz"), "java.lang.UnsatisfiedLinkError"));
}

// Runs `task` and gives the exception it fails with.
template <class T>
std::exception_ptr failureOf(const Task<T>& task, const ExecutionContext& context) {
  try {
    task.unsafeRun(context);
  } catch (...) {
    return std::current_exception();
  }
  ADD_FAILURE() << "the task succeeded";
  return nullptr;
}

class TaskTest : public testing::Test {
 protected:
  std::shared_ptr<FixedThreadPool> pool_ = FixedThreadPool::create(4, numberedThreadNames("task-test"));
  ExecutionContext context_{pool_};
};

TEST_F(TaskTest, DelayRunsItsThunkOncePerRunAndBuildingRunsNothing) {
  std::atomic<int> calls{0};
  Task<int> task = Task<int>::delay([&] { return ++calls; });
  Task<int> mapped = task.map([](int value) { return value * 10; });
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(task.unsafeRun(context_), 1);
  EXPECT_EQ(mapped.unsafeRun(context_), 20);
  EXPECT_EQ(calls, 2);
}

TEST_F(TaskTest, PointGivesOneSharedFutureWhateverTheContext) {
  Task<std::string> task = Task<std::string>::point("v");
  auto other = std::make_shared<ManualExecutor>();
  EXPECT_TRUE(task.future(context_) == task.future(ExecutionContext(other)));
  EXPECT_EQ(task.unsafeRun(context_), "v");
}

TEST_F(TaskTest, DelayAndContinuationsRunOnTheRunsContext) {
  auto executor = std::make_shared<ManualExecutor>();
  ExecutionContext manual(executor);
  const std::thread::id self = std::this_thread::get_id();
  std::vector<std::thread::id> threads;
  Task<int> task = Task<int>::delay([&] {
                     threads.push_back(std::this_thread::get_id());
                     return 1;
                   })
                       .map([&](int v) {
                         threads.push_back(std::this_thread::get_id());
                         return v + 1;
                       })
                       .flatMap([&](int v) {
                         threads.push_back(std::this_thread::get_id());
                         return Task<int>::point(v + 1);
                       });
  platform::Future<int> future = task.future(manual);
  EXPECT_FALSE(future.isCompleted());
  EXPECT_TRUE(threads.empty());
  // The delay is one job; map, flatMap and the stage that relays the inner
  // Task are continuations it gave, batched behind it.
  EXPECT_EQ(executor->runAll(), 1u);
  EXPECT_EQ(future.get(), 3);
  EXPECT_EQ(threads, std::vector<std::thread::id>(3, self));
}

TEST_F(TaskTest, ContinuationsOnAPoolRunOnThatPoolsThreads) {
  std::string mapThread;
  Task<int>::point(1)
      .map([&](int v) {
        mapThread = platform::currentThreadName();
        return v;
      })
      .unsafeRun(context_);
  EXPECT_EQ(mapThread.rfind("task-test-thread-", 0), 0u) << mapThread;
}

TEST_F(TaskTest, ScheduleRunsOnItsPoolNotOnTheRunsContext) {
  auto downloads = FixedThreadPool::create(1, numberedThreadNames("downloads"));
  std::string thunkThread, mapThread;
  Task<int> task = Task<int>::schedule(downloads, [&] {
                     thunkThread = platform::currentThreadName();
                     return 5;
                   }).map([&](int v) {
    mapThread = platform::currentThreadName();
    return v;
  });
  EXPECT_EQ(task.unsafeRun(context_), 5);
  EXPECT_EQ(thunkThread, "downloads-thread-1");
  EXPECT_EQ(mapThread.rfind("task-test-thread-", 0), 0u) << mapThread;
}

TEST_F(TaskTest, UnsafeRunRethrowsTheTasksOwnFailure) {
  std::exception_ptr failure = ioError("gone");
  EXPECT_EQ(failureOf(Task<int>::fail(failure), context_), failure);
  EXPECT_EQ(failureOf(Task<int>::fromEither(Left(failure)), context_), failure);
  EXPECT_EQ(Task<int>::fromEither(Right(4)).unsafeRun(context_), 4);
}

TEST_F(TaskTest, FailuresPassMapAndFlatMapUntouched) {
  std::exception_ptr failure = ioError("first");
  bool called = false;
  Task<int> task = Task<int>::fail(failure)
                       .map([&](int v) {
                         called = true;
                         return v;
                       })
                       .flatMap([&](int v) {
                         called = true;
                         return Task<int>::point(v);
                       });
  EXPECT_EQ(failureOf(task, context_), failure);
  EXPECT_FALSE(called);
}

TEST_F(TaskTest, ThrowingFunctionsFailTheirStage) {
  struct Case {
    const char* name;
    Task<int> task;
  };
  const std::vector<Case> cases{
      {"delay", Task<int>::delay([]() -> int { throw platform::ioFailure("boom"); })},
      {"map", Task<int>::point(1).map([](int) -> int { throw platform::ioFailure("boom"); })},
      {"flatMap", Task<int>::point(1).flatMap([](int) -> Task<int> { throw platform::ioFailure("boom"); })},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::describe(failureOf(c.task, context_)), "java.io.IOException: boom") << c.name;
  }
}

TEST_F(TaskTest, LinkageFailuresAreWrappedByDelayAndFlatMapOnly) {
  auto throwLinkage = [](auto) -> int { std::rethrow_exception(linkageError()); };
  std::exception_ptr fromDelay = failureOf(Task<int>::delay([&] { return throwLinkage(0); }), context_);
  std::exception_ptr fromFlatMap =
      failureOf(Task<int>::point(1).flatMap([&](int v) { return Task<int>::point(throwLinkage(v)); }), context_);
  for (std::exception_ptr wrapped : {fromDelay, fromFlatMap}) {
    try {
      std::rethrow_exception(wrapped);
    } catch (const TaskCompanion::WrappedException& e) {
      EXPECT_EQ(e.typeName(), "dirizada.util.Task$WrappedException");
      EXPECT_EQ(e.message(), "java.lang.UnsatisfiedLinkError: no libz");
      EXPECT_EQ(platform::describe(e.cause()), "java.lang.UnsatisfiedLinkError: no libz");
    } catch (...) {
      ADD_FAILURE() << "not wrapped: " << platform::describe(wrapped);
    }
  }
  std::exception_ptr fromMap = failureOf(Task<int>::point(1).map(throwLinkage), context_);
  EXPECT_THROW(std::rethrow_exception(fromMap), platform::LinkageFailure);
}

TEST_F(TaskTest, HandleRecoversWhatItAcceptsAndLeavesTheRest) {
  std::exception_ptr failure = ioError("missing");
  auto acceptIo = [](const std::exception_ptr& e) -> std::optional<int> {
    return platform::describe(e).starts_with("java.io.IOException") ? std::optional<int>(-1) : std::nullopt;
  };
  EXPECT_EQ(Task<int>::fail(failure).handle(acceptIo).unsafeRun(context_), -1);
  std::exception_ptr other = std::make_exception_ptr(std::runtime_error("other"));
  EXPECT_EQ(failureOf(Task<int>::fail(other).handle(acceptIo), context_), other);
  EXPECT_EQ(Task<int>::point(3).handle(acceptIo).unsafeRun(context_), 3);
}

TEST_F(TaskTest, AttemptNeverFails) {
  std::exception_ptr failure = ioError("x");
  Either<std::exception_ptr, int> failed = Task<int>::fail(failure).attempt().unsafeRun(context_);
  ASSERT_TRUE(failed.isLeft());
  EXPECT_EQ(failed.left(), failure);
  EXPECT_EQ(Task<int>::point(2).attempt().unsafeRun(context_).right(), 2);
}

TEST_F(TaskTest, GatherKeepsInputOrderWhateverTheCompletionOrder) {
  // Each member waits for the one after it: they complete last to first.
  auto done = std::make_shared<std::deque<CountDownLatch>>();
  for (int i = 0; i < 4; ++i) done->emplace_back(1);
  std::vector<Task<int>> tasks;
  for (int i = 0; i < 4; ++i) {
    tasks.push_back(Task<int>::delay([i, done] {
      if (i < 3) (*done)[i + 1].await();
      (*done)[i].countDown();
      return i;
    }));
  }
  EXPECT_EQ(gather(tasks).unsafeRun(context_), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_TRUE(gather(std::vector<Task<int>>{}).unsafeRun(context_).empty());
}

TEST_F(TaskTest, GatherFailsOnTheFirstFailureInTimeWithoutWaiting) {
  // The members may still run once the test is over: they own the latches.
  struct Latches {
    CountDownLatch release{1}, firstDone{1}, lateDone{1};
  };
  auto latches = std::make_shared<Latches>();
  std::exception_ptr failure = ioError("second failed");
  Task<int> slow = Task<int>::delay([latches] {
    latches->release.await();
    latches->firstDone.countDown();
    return 1;
  });
  Task<int> failing = Task<int>::delay([failure]() -> int { std::rethrow_exception(failure); });
  Task<int> laterFailing = Task<int>::delay([latches]() -> int {
    latches->release.await();
    latches->lateDone.countDown();
    throw platform::ioFailure("later");
  });
  EXPECT_EQ(failureOf(gather(std::vector<Task<int>>{slow, failing, laterFailing}), context_), failure);
  EXPECT_EQ(latches->firstDone.getCount(), 1u) << "gather waited for the slow member";
  latches->release.countDown();
  EXPECT_TRUE(latches->firstDone.await(5s)) << "the other members keep running";
  EXPECT_TRUE(latches->lateDone.await(5s));
}

TEST_F(TaskTest, GatherOfMembersDoneAtOnceAnswersInLineInListOrder) {
  // No job runs: members done when started give the whole at once, and
  // the first failure in list order is the one given.
  auto executor = std::make_shared<ManualExecutor>();
  const ExecutionContext manual(executor);
  const platform::Future<std::vector<int>> values =
      gather(std::vector<Task<int>>{Task<int>::point(2), Task<int>::point(1)}).future(manual);
  ASSERT_TRUE(values.isCompleted());
  EXPECT_EQ(values.get(), (std::vector<int>{2, 1}));
  const std::exception_ptr first = ioError("first");
  const platform::Future<std::vector<int>> failed =
      gather(std::vector<Task<int>>{Task<int>::point(1), Task<int>::fail(first), Task<int>::fail(ioError("second"))})
          .future(manual);
  ASSERT_TRUE(failed.isCompleted());
  EXPECT_EQ(failed.await().failure(), first);
  EXPECT_EQ(executor->pending(), 0u);
  // One member not done yet: the whole waits for it.
  platform::Promise<int> later;
  const platform::Future<std::vector<int>> waiting =
      gather(std::vector<Task<int>>{Task<int>::point(1),
                                    Task<int>([later](const ExecutionContext&) { return later.future(); })})
          .future(manual);
  EXPECT_FALSE(waiting.isCompleted());
  later.trySuccess(3);
  executor->runAll();
  EXPECT_EQ(waiting.get(), (std::vector<int>{1, 3}));
}

TEST_F(TaskTest, GatherRestartsEveryMemberOnEachRun) {
  std::atomic<int> calls{0};
  Task<std::vector<int>> both = gather(
      std::vector<Task<int>>{Task<int>::delay([&] { return ++calls; }), Task<int>::delay([&] { return ++calls; })});
  both.unsafeRun(context_);
  both.unsafeRun(context_);
  EXPECT_EQ(calls, 4);
}

TEST_F(TaskTest, EqualityIsIdentityOfTheRunFunction) {
  Task<int> one = Task<int>::point(1);
  Task<int> copy = one;
  EXPECT_EQ(one, copy);
  EXPECT_FALSE(one == Task<int>::point(1));
  EXPECT_EQ(one.toString(), "Task(<function1>)");
}

}  // namespace
}  // namespace dirizada::util
