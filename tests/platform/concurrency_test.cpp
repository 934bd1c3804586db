/*
 * Exercises the thread pools, execution contexts, futures and the latch. Tests on real pools hold
 * jobs at latches or promises, so that a job is known to be queued, running or finished when a
 * check is made, and carry results back the same way. Tests of when a callback is submitted use a
 * manual executor instead, where queued work waits for runAll. Many waits have a time limit, so
 * that a lost job shows as a failed check.
 */
#include "platform/concurrency.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <future>
#include <set>
#include <thread>

#include "platform/failure.h"
#include "support/manual_executor.h"
#include "support/wait_until.h"

namespace platform {
namespace {

using namespace std::chrono_literals;
using testing_support::ManualExecutor;
using testing_support::waitUntil;

// Gives the name the system holds for the calling thread, so it has to be called on the thread
// under test. The zeroed buffer makes the result empty if the call fails.
std::string osThreadName() {
  char name[64] = {};
  pthread_getname_np(pthread_self(), name, sizeof name);
  return name;
}

TEST(ThreadNames, NumberedNamesCountFromOnePerNamer) {
  ThreadNamer first = numberedThreadNames("dirizada-pool-1");
  ThreadNamer second = numberedThreadNames("dirizada-progress-bars");
  EXPECT_EQ(first(), "dirizada-pool-1-thread-1");
  EXPECT_EQ(first(), "dirizada-pool-1-thread-2");
  EXPECT_EQ(second(), "dirizada-progress-bars-thread-1");
}

TEST(ThreadNames, FullNameKeptWhileTheOsNameIsCutTo15Bytes) {
  std::string seen, os;
  // A short-lived thread is renamed, not the one running the tests, and join puts its writes to
  // seen and os before the checks.
  std::thread([&] {
    setCurrentThreadName("dirizada-progress-bars-thread-1");
    seen = currentThreadName();
    os = osThreadName();
  }).join();
  EXPECT_EQ(seen, "dirizada-progress-bars-thread-1");
  EXPECT_EQ(os, "dirizada-progre");
}

TEST(ThreadNames, OsNameIsNotCutInsideACharacter) {
  std::string os;
  std::thread([&] {
    // The fourteen letters take bytes 1 to 14 and é takes 15 and 16. A plain cut at 15 would keep
    // half of é, so the name has to end at 14.
    setCurrentThreadName("abcdefghijklmn\xc3\xa9z");  // 'é' straddles byte 15
    os = osThreadName();
  }).join();
  EXPECT_EQ(os, "abcdefghijklmn");
}

TEST(FixedThreadPool, RunsJobsOnNamedThreadsUpToItsSize) {
  auto pool = FixedThreadPool::create(2, numberedThreadNames("fixed"));
  // Six jobs meet two threads: the first two stop at release and occupy both, so started opens
  // while the pool is at its full size. The four later jobs count down a latch that is already at
  // zero.
  CountDownLatch started(2), release(1), done(6);
  std::mutex mutex;
  std::set<std::string> names;
  for (int i = 0; i < 6; ++i) {
    pool->submit([&] {
      {
        // The lock covers inserts from both threads. Each job counts done down after its insert,
        // so once done opens the set can be read without the lock.
        std::lock_guard lock(mutex);
        names.insert(currentThreadName());
      }
      started.countDown();
      release.await();
      done.countDown();
    });
  }
  ASSERT_TRUE(started.await(5s));
  EXPECT_EQ(pool->liveThreads(), 2u);
  release.countDown();
  ASSERT_TRUE(done.await(5s));
  EXPECT_EQ(names, (std::set<std::string>{"fixed-thread-1", "fixed-thread-2"}));
}

TEST(FixedThreadPool, IdleThreadsEndAfterTheKeepAlive) {
  auto pool = FixedThreadPool::create(3, numberedThreadNames("idle"), 50ms);
  CountDownLatch done(3);
  for (int i = 0; i < 3; ++i) pool->submit([&] { done.countDown(); });
  ASSERT_TRUE(done.await(5s));
  EXPECT_TRUE(waitUntil([&] { return pool->liveThreads() == 0; }));
  CountDownLatch again(1);
  // No thread is left by now, so this job runs only if submit starts a new one.
  pool->submit([&] { again.countDown(); });
  EXPECT_TRUE(again.await(5s));
}

TEST(FixedThreadPool, RefusesJobsAfterShutdownButFinishesQueuedOnes) {
  auto pool = FixedThreadPool::create(1, numberedThreadNames("shut"));
  CountDownLatch gate(1), ran(2);
  // This job holds the only thread at gate, so the next one is still queued when shutdown is
  // called; both have to run once the gate opens.
  pool->submit([&] {
    gate.await();
    ran.countDown();
  });
  pool->submit([&] { ran.countDown(); });
  pool->shutdown();
  try {
    pool->submit([] {});
    FAIL() << "a shut-down pool took a job";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.typeName(), kRejectedExecutionException);
  }
  gate.countDown();
  EXPECT_TRUE(ran.await(5s));
}

TEST(FixedThreadPool, AJobThatThrowsDoesNotKillItsThread) {
  auto pool = FixedThreadPool::create(1, numberedThreadNames("throwing"));
  // Capture starts before the job is submitted and is read only after the second job, which the
  // single thread reaches once it has dealt with the failure.
  testing::internal::CaptureStderr();
  pool->submit([] { throw std::runtime_error("boom"); });
  CountDownLatch after(1);
  pool->submit([&] { after.countDown(); });
  EXPECT_TRUE(after.await(5s));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("boom"), std::string::npos);
}

TEST(ExecutionContext, FailuresOfJobsGoToItsReporter) {
  auto executor = std::make_shared<ManualExecutor>();
  std::exception_ptr reported;
  ExecutionContext context(executor, [&](std::exception_ptr failure) { reported = failure; });
  context.execute([] { throw Failure(kIOException, std::string("lost")); });
  executor->runAll();
  EXPECT_EQ(describe(reported), "java.io.IOException: lost");
}

TEST(ExecutionContext, GlobalRunsJobsOnItsPool) {
  std::promise<std::string> name;
  ExecutionContext::global().execute([&] { name.set_value(currentThreadName()); });
  // rfind from position 0 can match only at the front, so this tests the prefix and leaves the
  // thread number open.
  EXPECT_EQ(name.get_future().get().rfind("default-context-thread-", 0), 0u);
}

// A pool job's continuations wait for it on its thread instead of waking
// another one, while the jobs it submits run beside it at once.
TEST(ExecutionContext, AContinuationOfAPoolJobRunsRightAfterItOnItsThread) {
  ExecutionContext context(FixedThreadPool::create(4, numberedThreadNames("batch")));
  std::promise<std::vector<std::string>> seen;
  context.execute([&] {
    auto log = std::make_shared<std::vector<std::string>>();
    const std::thread::id job = std::this_thread::get_id();
    // The future is already complete and the pool has room for three more threads, so the
    // continuation could start at once. The log's order shows that it waited for the job to end.
    Future<int>::successful(1).onComplete(context, [log, job, &seen](const Outcome<int>&) {
      log->push_back(std::this_thread::get_id() == job ? "on the job's thread" : "on another thread");
      seen.set_value(*log);
    });
    log->push_back("job done");
  });
  EXPECT_EQ(seen.get_future().get(), (std::vector<std::string>{"job done", "on the job's thread"}));
}

TEST(ExecutionContext, ContinuationsThatFanOutRunSideBySide) {
  ExecutionContext context(FixedThreadPool::create(4, numberedThreadNames("fan-out")));
  std::promise<bool> ranBeside;
  context.execute([&] {
    auto second = std::make_shared<std::promise<void>>();
    // This waits for a promise that only the second continuation sets. If both ran in turn on one
    // thread, the wait would use up its ten seconds and give false.
    Future<int>::successful(1).onComplete(context, [&ranBeside, second](const Outcome<int>&) {
      ranBeside.set_value(second->get_future().wait_for(10s) == std::future_status::ready);
    });
    Future<int>::successful(2).onComplete(context, [second](const Outcome<int>&) { second->set_value(); });
  });
  EXPECT_TRUE(ranBeside.get_future().get());
}

TEST(ExecutionContext, AJobSubmittedByAPoolJobRunsBesideIt) {
  ExecutionContext context(FixedThreadPool::create(2, numberedThreadNames("beside")));
  std::promise<bool> ranBeside;
  context.execute([&] {
    // Shared with the inner job, so that the promise outlives the outer one if its wait gives up
    // first.
    auto inner = std::make_shared<std::promise<void>>();
    context.execute([inner] { inner->set_value(); });
    ranBeside.set_value(inner->get_future().wait_for(10s) == std::future_status::ready);
  });
  EXPECT_TRUE(ranBeside.get_future().get());
}

// A job that blocks until one of its own continuations has run would wait
// for ever behind itself: blocking hands the continuations to the pool.
TEST(ExecutionContext, AJobThatBlocksOnItsOwnContinuationDoesNotWaitForEver) {
  // The two forms block on different things the continuation does: completing the promise and
  // opening the latch.
  const std::function<void(const Future<int>&, CountDownLatch&)> blockingForms[] = {
      [](const Future<int>& future, CountDownLatch&) { future.await(); },
      [](const Future<int>&, CountDownLatch& latch) { latch.await(); },
  };
  for (const auto& block : blockingForms) {
    ExecutionContext context(FixedThreadPool::create(2, numberedThreadNames("blocking")));
    auto done = std::make_shared<std::promise<void>>();
    context.execute([&context, &block, done] {
      Promise<int> promise;
      auto latch = std::make_shared<CountDownLatch>(1);
      Future<int>::successful(5).onComplete(context, [promise, latch](const Outcome<int>& outcome) {
        promise.trySuccess(outcome.get());
        latch->countDown();
      });
      block(promise.future(), *latch);
      done->set_value();
    });
    EXPECT_EQ(done->get_future().wait_for(10s), std::future_status::ready);
  }
}

TEST(Future, CallbacksAreSubmittedEvenWhenAlreadyComplete) {
  auto executor = std::make_shared<ManualExecutor>();
  ExecutionContext context(executor);
  int seen = 0;
  Future<int>::successful(7).onComplete(context, [&](const Outcome<int>& outcome) { seen = outcome.get(); });
  // Still 0, as the callback is only queued; a call from inside onComplete would have set 7
  // already.
  EXPECT_EQ(seen, 0);
  EXPECT_EQ(executor->runAll(), 1u);
  EXPECT_EQ(seen, 7);
}

TEST(Future, CallbacksRunOnceTheCellCompletesAndTheFirstCompletionWins) {
  auto executor = std::make_shared<ManualExecutor>();
  ExecutionContext context(executor);
  Promise<int> promise;
  std::vector<int> seen;
  promise.future().onComplete(context, [&](const Outcome<int>& outcome) { seen.push_back(outcome.get()); });
  // Nothing is submitted while the promise is open. The first trySuccess queues the callback and
  // the second changes nothing, so seen ends up with a single 1.
  EXPECT_EQ(executor->pending(), 0u);
  EXPECT_TRUE(promise.trySuccess(1));
  EXPECT_FALSE(promise.trySuccess(2));
  executor->runAll();
  EXPECT_EQ(seen, std::vector<int>{1});
  EXPECT_EQ(promise.future().get(), 1);
}

TEST(Future, IfCompletedGivesTheOutcomeOnlyOnceTheCellIsComplete) {
  Promise<int> promise;
  const Future<int> future = promise.future();
  EXPECT_EQ(future.ifCompleted(), nullptr);
  promise.trySuccess(4);
  ASSERT_NE(future.ifCompleted(), nullptr);
  EXPECT_EQ(future.ifCompleted()->get(), 4);
}

TEST(Future, GetRethrowsTheVeryFailure) {
  std::exception_ptr failure = std::make_exception_ptr(Failure(kIOException, std::string("x")));
  Future<int> future = Future<int>::failed(failure);
  try {
    future.get();
    FAIL();
  } catch (...) {
    // Comparing exception pointers tests identity: a new Failure with the same type and text would
    // not pass.
    EXPECT_EQ(std::current_exception(), failure);
  }
}

TEST(Future, AwaitBlocksUntilAnotherThreadCompletes) {
  Promise<std::string> promise;
  CountDownLatch awaiting(1);
  std::thread completer([&] {
    awaiting.await();
    promise.trySuccess("late");
  });
  Future<std::string> future = promise.future();
  // Opening the latch just before get lets the completion fall before or during the wait; both
  // have to give "late".
  awaiting.countDown();
  EXPECT_EQ(future.get(), "late");
  completer.join();
}

// Waits until a job scheduled now plus `delay` has run on the pool: with one
// thread taking jobs in the order they are due, every run due before it has
// started by then.
void waitPast(ScheduledThreadPool& pool, std::chrono::milliseconds delay) {
  CountDownLatch ran(1);
  pool.schedule(delay, [&] { ran.countDown(); });
  ASSERT_TRUE(ran.await(5s));
}

TEST(ScheduledThreadPool, RunsDelayedAndPeriodicJobsOnNamedThreads) {
  auto pool = ScheduledThreadPool::create(1, numberedThreadNames("dirizada-progress-bars"));
  std::atomic<int> ticks{0};
  std::promise<std::string> name;
  CountDownLatch thirdRunning(1), release(1), thirdDone(1);
  auto delayed = pool->schedule(10ms, [&] { name.set_value(currentThreadName()); });
  auto periodic = pool->scheduleAtFixedRate(0ms, 5ms, [&] {
    // Runs other than the third return at once, while the third stops at release, so cancel comes
    // at a known point. A fourth run would still raise ticks, which the last check would notice.
    if (++ticks != 3) return;
    thirdRunning.countDown();
    release.await();
    thirdDone.countDown();
  });
  EXPECT_EQ(name.get_future().get(), "dirizada-progress-bars-thread-1");
  // Cancelled while its third run is in progress: that run finishes, no other starts.
  ASSERT_TRUE(thirdRunning.await(5s));
  periodic->cancel();
  release.countDown();
  ASSERT_TRUE(thirdDone.await(5s));
  // At a period of 5 ms, these 20 ms leave room for several more runs if cancel had not taken
  // effect.
  waitPast(*pool, 20ms);
  EXPECT_EQ(ticks, 3);
}

TEST(ScheduledThreadPool, APeriodicJobThatThrowsRunsNoMore) {
  auto pool = ScheduledThreadPool::create(1, numberedThreadNames("failing"));
  std::atomic<int> runs{0};
  testing::internal::CaptureStderr();
  pool->scheduleAtFixedRate(0ms, 2ms, [&] {
    ++runs;
    throw std::runtime_error("tick failed");
  });
  EXPECT_TRUE(waitUntil([&] { return runs >= 1; }));
  // With a period of 2 ms, a second run would be due well before these 10 ms are over.
  waitPast(*pool, 10ms);
  EXPECT_EQ(runs, 1);
  testing::internal::GetCapturedStderr();
}

TEST(ScheduledThreadPool, ThreadsEndWhenNothingIsScheduled) {
  auto pool = ScheduledThreadPool::create(1, numberedThreadNames("sched-idle"), 30ms);
  CountDownLatch ran(1);
  pool->schedule(0ms, [&] { ran.countDown(); });
  ASSERT_TRUE(ran.await(5s));
  EXPECT_TRUE(waitUntil([&] { return pool->liveThreads() == 0; }));
}

TEST(ScheduledThreadPool, AwaitTerminationWaitsForTheRunInProgress) {
  auto pool = ScheduledThreadPool::create(1, numberedThreadNames("sched-join"));
  CountDownLatch running(1), release(1);
  std::atomic<bool> finished{false};
  pool->scheduleAtFixedRate(0ms, 1ms, [&] {
    running.countDown();
    release.await();
    finished = true;
  });
  ASSERT_TRUE(running.await(5s));
  pool->shutdown();
  // The release comes from another thread because this one goes on to block in awaitTermination,
  // which must not return while the run is still held.
  std::thread releaser([&] { release.countDown(); });
  pool->awaitTermination();
  releaser.join();
  // finished is set only after release opens, so true here means that the wait outlasted the run.
  EXPECT_TRUE(finished);
  EXPECT_EQ(pool->liveThreads(), 0u);
}

TEST(CountDownLatch, OpensAfterCountCallsAndTimesOutBefore) {
  CountDownLatch latch(2);
  latch.countDown();
  EXPECT_FALSE(latch.await(10ms));
  EXPECT_EQ(latch.getCount(), 1u);
  std::thread([&] { latch.countDown(); }).join();
  EXPECT_TRUE(latch.await(10ms));
  // The count is already zero, and one more call has to leave it there.
  latch.countDown();
  EXPECT_EQ(latch.getCount(), 0u);
}

}  // namespace
}  // namespace platform
