#pragma once
// Threads, pools, futures and latches: what the resolver's effect type stands
// on. Pool threads are detached and never hold up process exit; a pool's
// state lives as long as its last thread or handle, whichever ends later.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/thread_name.h"

namespace platform {

inline constexpr std::string_view kRejectedExecutionException = "java.util.concurrent.RejectedExecutionException";
/// How long an idle pool thread waits for work before it ends.
inline constexpr std::chrono::milliseconds kDefaultKeepAlive{60'000};

using Job = std::function<void()>;
using FailureReporter = std::function<void(std::exception_ptr)>;
/// Gives the name of the next thread a pool starts.
using ThreadNamer = std::function<std::string()>;

/// Names prefix + "-thread-" + n, with n counting from 1 for this namer.
ThreadNamer numberedThreadNames(std::string prefix);

/// Prints the failure's full report to stderr; the reporter of last resort.
void printFailure(std::exception_ptr failure);

/// A pool owned by its creator, to which jobs are submitted.
class ExecutorService {
 public:
  virtual ~ExecutorService() = default;
  /// Queues a job; fails with a RejectedExecutionException after shutdown().
  virtual void submit(Job job) = 0;
  /// Refuses new jobs; jobs already queued still run.
  virtual void shutdown() = 0;
};

/// Where continuations and deferred work run: an executor service plus the
/// reporter for failures that no future can take. A cheap, shared handle.
class ExecutionContext {
 public:
  explicit ExecutionContext(std::shared_ptr<ExecutorService> executor, FailureReporter reporter = printFailure);
  /// The process-wide default context: a fixed pool of one thread per CPU.
  static const ExecutionContext& global();

  /// Submits a job; a failure it throws goes to the reporter.
  void execute(Job job) const;
  /// Submits a continuation (a future's callback). Given by a job that runs
  /// on this context's pool, it runs on the same thread right after that job,
  /// as JVM futures batch their callbacks: a chain stays on the thread, the
  /// siblings of the first go back to the pool, and so does everything
  /// pending when the thread is about to block (detail::handOffBatch).
  void executeContinuation(Job job) const;
  void reportFailure(std::exception_ptr failure) const;

 private:
  std::shared_ptr<ExecutorService> executor_;
  std::shared_ptr<const FailureReporter> reporter_;
};

/// A pool of at most `threadCount` threads fed by an unbounded FIFO queue.
/// Threads start on demand and end after `keepAlive` without work.
class FixedThreadPool final : public ExecutorService {
 public:
  static std::shared_ptr<FixedThreadPool> create(std::size_t threadCount, ThreadNamer names,
                                                 std::chrono::milliseconds keepAlive = kDefaultKeepAlive);
  void submit(Job job) override;
  void shutdown() override;
  /// The number of threads currently alive, idle ones included.
  std::size_t liveThreads() const;

  struct State;
  explicit FixedThreadPool(std::shared_ptr<State> state) : state_(std::move(state)) {}
  ~FixedThreadPool() override;

 private:
  std::shared_ptr<State> state_;
};

/// A pool that runs jobs after a delay or periodically, on at most
/// `threadCount` threads that end after `keepAlive` with nothing scheduled.
class ScheduledThreadPool final : public ExecutorService {
 public:
  /// Stops further runs of a scheduled job; a run in progress finishes.
  class Cancellable {
   public:
    virtual ~Cancellable() = default;
    virtual void cancel() = 0;
  };

  static std::shared_ptr<ScheduledThreadPool> create(std::size_t threadCount, ThreadNamer names,
                                                     std::chrono::milliseconds keepAlive = kDefaultKeepAlive);
  void submit(Job job) override;
  /// Drops periodic jobs and refuses new ones; due one-shot jobs still run,
  /// then the threads end.
  void shutdown() override;
  /// Blocks until shutdown() was called and every thread has ended, the run
  /// in progress included.
  void awaitTermination() const;
  std::shared_ptr<Cancellable> schedule(std::chrono::milliseconds delay, Job job);
  /// Runs at initialDelay, initialDelay + period, ... (fixed rate); a run that
  /// throws ends the series.
  std::shared_ptr<Cancellable> scheduleAtFixedRate(std::chrono::milliseconds initialDelay,
                                                   std::chrono::milliseconds period, Job job);
  std::size_t liveThreads() const;

  struct State;
  explicit ScheduledThreadPool(std::shared_ptr<State> state) : state_(std::move(state)) {}
  ~ScheduledThreadPool() override;

 private:
  std::shared_ptr<State> state_;
};

/// A one-shot gate opened by `count` calls of countDown().
class CountDownLatch {
 public:
  explicit CountDownLatch(std::size_t count) : count_(count) {}
  void countDown();
  std::size_t getCount() const;
  void await() const;
  /// Waits at most `timeout`; true when the latch opened.
  bool await(std::chrono::milliseconds timeout) const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable opened_;
  std::size_t count_;
};

/// The end of an asynchronous computation: a value or a failure.
template <class T>
class Outcome {
 public:
  static Outcome success(T value) { return Outcome(std::in_place_index<0>, std::move(value)); }
  static Outcome failure(std::exception_ptr error) { return Outcome(std::in_place_index<1>, error); }

  bool isSuccess() const { return state_.index() == 0; }
  /// The value; rethrows the failure unchanged when there is one.
  const T& get() const {
    if (!isSuccess()) std::rethrow_exception(std::get<1>(state_));
    return std::get<0>(state_);
  }
  std::exception_ptr failure() const { return isSuccess() ? nullptr : std::get<1>(state_); }

 private:
  template <std::size_t I, class V>
  Outcome(std::in_place_index_t<I> index, V&& value) : state_(index, std::forward<V>(value)) {}
  std::variant<T, std::exception_ptr> state_;
};

namespace detail {

template <class T>
struct FutureState {
  using Callback = std::function<void(const Outcome<T>&)>;

  std::mutex mutex;
  std::condition_variable completed;
  std::optional<Outcome<T>> outcome;
  std::vector<std::pair<ExecutionContext, Callback>> callbacks;
};

/// Gives the continuations batched on this thread to their pool, so that
/// none waits behind a thread that blocks.
void handOffBatch();

template <class T>
void submitCallback(const std::shared_ptr<FutureState<T>>& state, const ExecutionContext& context,
                    typename FutureState<T>::Callback callback) {
  try {
    context.executeContinuation([state, callback = std::move(callback)] { callback(*state->outcome); });
  } catch (...) {
    context.reportFailure(std::current_exception());
  }
}

}  // namespace detail

/// A read handle on a one-shot cell. Continuations always run as jobs on the
/// context given with them, also when the cell was complete already.
template <class T>
class Future {
 public:
  static Future successful(T value) { return completed(Outcome<T>::success(std::move(value))); }
  static Future failed(std::exception_ptr error) { return completed(Outcome<T>::failure(error)); }

  bool isCompleted() const { return ifCompleted() != nullptr; }
  /// Runs `callback` on `context` once the cell is complete.
  void onComplete(const ExecutionContext& context, typename detail::FutureState<T>::Callback callback) const {
    {
      std::lock_guard lock(state_->mutex);
      if (!state_->outcome) {
        state_->callbacks.emplace_back(context, std::move(callback));
        return;
      }
    }
    detail::submitCallback(state_, context, std::move(callback));
  }
  /// The outcome when the cell is complete, else null; it stays valid as
  /// long as a handle on the cell does.
  const Outcome<T>* ifCompleted() const {
    std::lock_guard lock(state_->mutex);
    return state_->outcome ? &*state_->outcome : nullptr;
  }
  /// Blocks without a time limit until the cell is complete.
  const Outcome<T>& await() const {
    if (!isCompleted()) detail::handOffBatch();
    std::unique_lock lock(state_->mutex);
    state_->completed.wait(lock, [&] { return state_->outcome.has_value(); });
    return *state_->outcome;
  }
  /// await(), then the value or the failure rethrown unchanged.
  const T& get() const { return await().get(); }
  /// The same cell.
  bool operator==(const Future& other) const { return state_ == other.state_; }

 private:
  template <class>
  friend class Promise;
  explicit Future(std::shared_ptr<detail::FutureState<T>> state) : state_(std::move(state)) {}
  static Future completed(Outcome<T> outcome) {
    auto state = std::make_shared<detail::FutureState<T>>();
    state->outcome.emplace(std::move(outcome));
    return Future(std::move(state));
  }
  std::shared_ptr<detail::FutureState<T>> state_;
};

/// The write handle of a future's cell; the first completion wins.
template <class T>
class Promise {
 public:
  Promise() : state_(std::make_shared<detail::FutureState<T>>()) {}

  Future<T> future() const { return Future<T>(state_); }
  /// Completes the cell unless it is complete already; true when this call did.
  bool tryComplete(Outcome<T> outcome) const {
    std::vector<std::pair<ExecutionContext, typename detail::FutureState<T>::Callback>> callbacks;
    {
      std::lock_guard lock(state_->mutex);
      if (state_->outcome) return false;
      state_->outcome.emplace(std::move(outcome));
      callbacks.swap(state_->callbacks);
    }
    state_->completed.notify_all();
    for (auto& [context, callback] : callbacks) detail::submitCallback(state_, context, std::move(callback));
    return true;
  }
  bool trySuccess(T value) const { return tryComplete(Outcome<T>::success(std::move(value))); }
  bool tryFailure(std::exception_ptr error) const { return tryComplete(Outcome<T>::failure(error)); }

 private:
  std::shared_ptr<detail::FutureState<T>> state_;
};

}  // namespace platform
