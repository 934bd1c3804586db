/*
 * Runs jobs on detached threads for two kinds of pool, which keep their limits, lock and thread
 * counts in PoolCore. ExecutionContext wraps a job so that its exceptions reach the reporter, and
 * gives it a thread-local batch that collects the continuations meant for the same executor.
 * Submitting adds work under the pool's mutex and starts a thread only when the present ones do
 * not suffice; a pool thread takes work under that mutex and runs it with the mutex released.
 * shutdown() sets a flag that threads act on once nothing is left to run.
 */
#include "platform/concurrency.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <deque>
#include <map>
#include <thread>

#include "platform/failure.h"
#include "platform/thread_name.h"

namespace platform {

namespace {

// Starts a detached thread that names itself and then runs `body`. The
// thread owns what `body` captured, so it may outlive the pool handle.
void startNamedThread(std::string name, std::function<void()> body) {
  std::thread([name = std::move(name), body = std::move(body)]() mutable {
    setCurrentThreadName(std::move(name));
    body();
  }).detach();
}

// An exception that left a pool thread's body would end the process through std::terminate, so it
// stops here.
void runReporting(Job& job) {
  try {
    job();
  } catch (...) {
    printFailure(std::current_exception());
  }
}

[[noreturn]] void rejectJob() {
  throw Failure(kRejectedExecutionException, std::string("the pool has been shut down"));
}

// What both pool kinds share: their limits, their lock and thread counts.
struct PoolCore {
  std::size_t maxThreads = 0;
  ThreadNamer names;
  std::chrono::milliseconds keepAlive{};

  mutable std::mutex mutex;
  std::size_t threads = 0;
  // Threads waiting for work to arrive. A scheduled pool's thread that sleeps until a due time is
  // not counted.
  std::size_t idle = 0;
  bool shutDown = false;

  // Starts one more thread running `body`; called with `lock` held on
  // `mutex`, which is released while the thread is being started.
  void startThread(std::unique_lock<std::mutex>& lock, std::function<void()> body) {
    // Counted before the lock is released, so that a concurrent submit cannot start a thread
    // beyond maxThreads; the catch below takes the count back when the start fails.
    ++threads;
    std::string name = names();
    lock.unlock();
    try {
      startNamedThread(std::move(name), std::move(body));
    } catch (...) {
      lock.lock();
      --threads;
      throw;
    }
  }
};

template <class Pool>
std::shared_ptr<Pool> createPool(std::size_t threadCount, ThreadNamer names, std::chrono::milliseconds keepAlive) {
  // With no thread allowed, a queued job would never run.
  if (threadCount == 0) throw Failure(kIllegalArgumentException, std::nullopt);
  auto state = std::make_shared<typename Pool::State>();
  state->maxThreads = threadCount;
  state->names = std::move(names);
  state->keepAlive = keepAlive;
  return std::make_shared<Pool>(std::move(state));
}

}  // namespace

ThreadNamer numberedThreadNames(std::string prefix) {
  // Shared, so that copies of the namer go on with one count instead of repeating numbers.
  auto counter = std::make_shared<std::atomic<long>>(1);
  return [prefix = std::move(prefix), counter] { return prefix + "-thread-" + std::to_string(counter->fetch_add(1)); };
}

void printFailure(std::exception_ptr failure) {
  const std::string report = fullReport(failure);
  std::fprintf(stderr, "%s\n", report.c_str());
}

// ---- ExecutionContext -------------------------------------------------------

ExecutionContext::ExecutionContext(std::shared_ptr<ExecutorService> executor, FailureReporter reporter)
    : executor_(std::move(executor)), reporter_(std::make_shared<const FailureReporter>(std::move(reporter))) {}

// hardware_concurrency() may return 0 when the count is unknown, which create() would refuse,
// hence the minimum of 1.
const ExecutionContext& ExecutionContext::global() {
  // Never destroyed: pool threads may still run jobs while the process exits.
  static const ExecutionContext* context = new ExecutionContext(FixedThreadPool::create(
      std::max(1u, std::thread::hardware_concurrency()), numberedThreadNames("default-context")));
  return *context;
}

namespace {

// The continuations that a job running on a pool thread gave to that pool:
// they run on this thread once the job is done, in order, instead of each
// waking another thread only for this one to go idle.
struct Batch {
  std::shared_ptr<ExecutorService> executor;
  std::deque<Job> jobs;
};
// Points into the stack frame of the batching job running on this thread; null when there is none.
thread_local Batch* currentBatch = nullptr;

Job reportingTo(std::shared_ptr<const FailureReporter> reporter, Job job) {
  return [job = std::move(job), reporter = std::move(reporter)] {
    try {
      job();
    } catch (...) {
      (*reporter)(std::current_exception());
    }
  };
}

// Runs `first` with a batch of its own, then the batch's jobs in order. The
// batch keeps its executor alive for the jobs to be handed off to.
Job batching(std::shared_ptr<ExecutorService> executor, Job first) {
  return [executor = std::move(executor), first = std::move(first)] {
    Batch batch{executor, {}};
    Batch* outer = currentBatch;
    currentBatch = &batch;
    first();
    // With A, B and C queued, A is taken out, B and C go back to the pool, and A runs here.
    // Whatever A adds is picked up by the next round.
    while (!batch.jobs.empty()) {
      Job next = std::move(batch.jobs.front());
      batch.jobs.pop_front();
      // Continuations that fan out (one per member of a gather, say) are
      // work to share: only a chain stays on this thread.
      detail::handOffBatch();
      next();
    }
    currentBatch = outer;
  };
}

}  // namespace

void ExecutionContext::execute(Job job) const {
  executor_->submit(batching(executor_, reportingTo(reporter_, std::move(job))));
}

void ExecutionContext::executeContinuation(Job job) const {
  // The executors are compared, not the contexts: two contexts over one pool share a batch, while
  // each job still reports to its own context's reporter.
  if (currentBatch == nullptr || currentBatch->executor != executor_) return execute(std::move(job));
  currentBatch->jobs.push_back(reportingTo(reporter_, std::move(job)));
}

namespace detail {

// Waiting code calls this before it blocks, because the job that would end the wait may itself sit
// in this thread's batch and could then never run.
void handOffBatch() {
  if (currentBatch == nullptr) return;
  while (!currentBatch->jobs.empty()) {
    Job job = std::move(currentBatch->jobs.front());
    currentBatch->jobs.pop_front();
    currentBatch->executor->submit(batching(currentBatch->executor, std::move(job)));
  }
}

}  // namespace detail

void ExecutionContext::reportFailure(std::exception_ptr failure) const { (*reporter_)(failure); }

// ---- FixedThreadPool --------------------------------------------------------

struct FixedThreadPool::State : PoolCore {
  std::condition_variable workAvailable;
  std::deque<Job> queue;

  // Takes the next job, or none when the thread should end.
  std::optional<Job> nextJob() {
    std::unique_lock lock(mutex);
    ++idle;
    // Shutdown ends the wait too, but the queue is checked once more after it, so jobs already
    // queued are still handed out before the threads end.
    const bool gotWork =
        workAvailable.wait_for(lock, keepAlive, [&] { return !queue.empty() || shutDown; }) && !queue.empty();
    --idle;
    if (!gotWork) {
      // Done under the same lock as the check for work, so a later submit() no longer counts on
      // this thread and can start another.
      --threads;
      return std::nullopt;
    }
    Job job = std::move(queue.front());
    queue.pop_front();
    return job;
  }
};

std::shared_ptr<FixedThreadPool> FixedThreadPool::create(std::size_t threadCount, ThreadNamer names,
                                                         std::chrono::milliseconds keepAlive) {
  return createPool<FixedThreadPool>(threadCount, std::move(names), keepAlive);
}

// Dropping the handle does not shut the pool down: its threads hold the state, finish the queue
// and end after keepAlive.
FixedThreadPool::~FixedThreadPool() = default;

void FixedThreadPool::submit(Job job) {
  std::unique_lock lock(state_->mutex);
  if (state_->shutDown) rejectJob();
  state_->queue.push_back(std::move(job));
  // A woken thread still counts as idle until it has the lock again, so the queue's length is
  // compared with idle, not idle with zero. With two idle threads, the first two jobs only notify;
  // a third one still queued beside them starts a thread, if the limit allows.
  if (state_->queue.size() <= state_->idle || state_->threads >= state_->maxThreads) {
    state_->workAvailable.notify_one();
    return;
  }
  state_->startThread(lock, [state = state_] {
    while (std::optional<Job> next = state->nextJob()) runReporting(*next);
  });
}

void FixedThreadPool::shutdown() {
  std::lock_guard lock(state_->mutex);
  state_->shutDown = true;
  state_->workAvailable.notify_all();
}

std::size_t FixedThreadPool::liveThreads() const {
  std::lock_guard lock(state_->mutex);
  return state_->threads;
}

// ---- ScheduledThreadPool ----------------------------------------------------

namespace {

using Clock = std::chrono::steady_clock;

// Both the queue's entry and the caller's handle. cancel() takes no lock, hence the atomic flag,
// and it wakes nobody: the entry stays in `due` until a thread finds it at the front.
struct ScheduledEntry : ScheduledThreadPool::Cancellable {
  Job job;
  std::optional<Clock::duration> period;
  std::atomic<bool> cancelled{false};
  void cancel() override { cancelled = true; }
};

}  // namespace

struct ScheduledThreadPool::State : PoolCore {
  std::condition_variable changed;
  std::condition_variable ended;
  // Ordered by due time; entries due at the same instant keep the order in which they were added.
  std::multimap<Clock::time_point, std::shared_ptr<ScheduledEntry>> due;

  // `self` must own this very state: the new thread's body captures it and so keeps the state
  // alive without the pool handle.
  void add(Clock::time_point when, std::shared_ptr<ScheduledEntry> entry, std::unique_lock<std::mutex>& lock,
           const std::shared_ptr<State>& self) {
    due.emplace(when, std::move(entry));
    // A thread may be sleeping until an entry that is due later than this one, so all of them must
    // look at the front again.
    changed.notify_all();
    if (threads > 0 && (idle > 0 || threads >= maxThreads)) return;
    startThread(lock, [self] { self->work(); });
  }

  void work() {
    std::unique_lock lock(mutex);
    for (;;) {
      if (due.empty()) {
        // Only an empty `due` lets shutdown end the thread, so a delayed one-shot job still runs
        // at its time.
        if (shutDown) break;
        ++idle;
        const bool woke = changed.wait_for(lock, keepAlive, [&] { return !due.empty() || shutDown; });
        --idle;
        if (!woke || due.empty()) break;
        continue;
      }
      auto first = due.begin();
      if (first->second->cancelled) {
        due.erase(first);
        continue;
      }
      const Clock::time_point when = first->first;
      if (Clock::now() < when) {
        // The wait can end early, and another thread may have erased `first` meanwhile, so the
        // loop starts over with a fresh look.
        changed.wait_until(lock, when);
        continue;
      }
      std::shared_ptr<ScheduledEntry> entry = first->second;
      // Taken out before the lock is released, so no other thread can start the same run. A
      // periodic entry returns only after its run, so the runs of a series never overlap.
      due.erase(first);
      lock.unlock();
      bool succeeded = true;
      try {
        entry->job();
      } catch (...) {
        succeeded = false;
        printFailure(std::current_exception());
      }
      lock.lock();
      // Checked with the lock held again, since cancel() or shutdown() may have come during the
      // run.
      if (succeeded && entry->period && !entry->cancelled && !shutDown) {
        // Counted from the planned time, not from the end of the run: with a period of 100 ms, a
        // run due at 1000 that ends at 1250 is followed by those due at 1100 and 1200 without a
        // pause.
        due.emplace(when + *entry->period, entry);
      }
    }
    --threads;
    ended.notify_all();
  }
};

std::shared_ptr<ScheduledThreadPool> ScheduledThreadPool::create(std::size_t threadCount, ThreadNamer names,
                                                                 std::chrono::milliseconds keepAlive) {
  return createPool<ScheduledThreadPool>(threadCount, std::move(names), keepAlive);
}

// Dropping the handle does not stop periodic jobs, as the threads hold the state; a series then
// goes on until it is cancelled or a run throws.
ScheduledThreadPool::~ScheduledThreadPool() = default;

void ScheduledThreadPool::submit(Job job) { schedule(std::chrono::milliseconds(0), std::move(job)); }

std::shared_ptr<ScheduledThreadPool::Cancellable> ScheduledThreadPool::schedule(std::chrono::milliseconds delay,
                                                                                Job job) {
  auto entry = std::make_shared<ScheduledEntry>();
  entry->job = std::move(job);
  std::unique_lock lock(state_->mutex);
  if (state_->shutDown) rejectJob();
  state_->add(Clock::now() + delay, entry, lock, state_);
  return entry;
}

std::shared_ptr<ScheduledThreadPool::Cancellable> ScheduledThreadPool::scheduleAtFixedRate(
    std::chrono::milliseconds initialDelay, std::chrono::milliseconds period, Job job) {
  // With a period of zero the entry would be due again at the same instant for ever.
  if (period <= std::chrono::milliseconds(0)) throw Failure(kIllegalArgumentException, std::nullopt);
  auto entry = std::make_shared<ScheduledEntry>();
  entry->job = std::move(job);
  entry->period = period;
  std::unique_lock lock(state_->mutex);
  if (state_->shutDown) rejectJob();
  state_->add(Clock::now() + initialDelay, entry, lock, state_);
  return entry;
}

void ScheduledThreadPool::shutdown() {
  std::lock_guard lock(state_->mutex);
  state_->shutDown = true;
  // A periodic entry in the middle of a run is not in `due`; work() sees shutDown afterwards and
  // does not put it back.
  std::erase_if(state_->due, [](const auto& item) { return item.second->period.has_value(); });
  state_->changed.notify_all();
}

void ScheduledThreadPool::awaitTermination() const {
  std::unique_lock lock(state_->mutex);
  // Must not be called from one of the pool's own jobs: the calling thread is counted in
  // `threads`, so the wait would never end.
  state_->ended.wait(lock, [&] { return state_->shutDown && state_->threads == 0; });
}

std::size_t ScheduledThreadPool::liveThreads() const {
  std::lock_guard lock(state_->mutex);
  return state_->threads;
}

// ---- CountDownLatch ---------------------------------------------------------

void CountDownLatch::countDown() {
  std::lock_guard lock(mutex_);
  // Calls after the gate has opened change nothing; without this check the unsigned count would
  // wrap around and close it again.
  if (count_ == 0) return;
  if (--count_ == 0) opened_.notify_all();
}

std::size_t CountDownLatch::getCount() const {
  std::lock_guard lock(mutex_);
  return count_;
}

void CountDownLatch::await() const {
  detail::handOffBatch();
  std::unique_lock lock(mutex_);
  opened_.wait(lock, [&] { return count_ == 0; });
}

bool CountDownLatch::await(std::chrono::milliseconds timeout) const {
  detail::handOffBatch();
  std::unique_lock lock(mutex_);
  return opened_.wait_for(lock, timeout, [&] { return count_ == 0; });
}

}  // namespace platform
