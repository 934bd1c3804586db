#pragma once
// Task: the resolver's deferred asynchronous computation. A Task is a
// description holding one run function; nothing happens until it is run with
// an execution context, and every run starts the work anew. Combinators run
// their inner Task on the calling thread and attach one continuation, which
// always runs as a job on the run's context. A task of a value known already
// holds the completed future instead: most lookups are answered from memory,
// and a run function for them would cost more than the answer.

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "dirizada/util/either.h"
#include "platform/concurrency.h"
#include "platform/failure.h"

namespace dirizada::util {

template <class T>
class Task;

namespace detail {
template <class X>
struct TaskValue;
template <class X>
struct TaskValue<Task<X>> {
  using type = X;
};
}  // namespace detail

/// The parts of the Task companion that do not depend on the value type.
class TaskCompanion {
 public:
  /// Carries a linkage failure out of `delay` and `flatMap`; its message is
  /// the cause's text. Nothing unwraps it.
  class WrappedException : public platform::Failure {
   public:
    explicit WrappedException(std::exception_ptr cause)
        : platform::Failure("dirizada.util.Task$WrappedException", platform::describe(cause), cause) {}
  };

  /// Runs the thunk now; a linkage failure it throws comes out wrapped in a
  /// WrappedException, every other failure unchanged.
  template <class F>
  static auto wrap(F&& thunk) -> std::invoke_result_t<F> {
    try {
      return thunk();
    } catch (const platform::LinkageFailure&) {
      throw WrappedException(std::current_exception());
    }
  }
};

template <class T>
class Task : public TaskCompanion {
  static_assert(!std::is_void_v<T>, "a Task yields a value; use std::monostate for none");

 public:
  using ValueType = T;
  /// A recovery function: a value for the failures it accepts, none for the others.
  using Recovery = std::function<std::optional<T>(const std::exception_ptr&)>;

  /// Each run calls `run` with the run's context; it gives the run's future.
  template <class F>
  requires std::is_invocable_r_v < platform::Future<T>,
  const F&, const platform::ExecutionContext& > explicit Task(F run)
      : run_(std::make_shared<const RunOf<F>>(std::move(run))) {}

  /// Every run gives the same future, completed once, here.
  static Task point(T value) { return Task(platform::Future<T>::successful(std::move(value))); }
  /// Each run submits one job to the run's context that evaluates the thunk.
  template <class F>
  static Task delay(F thunk) {
    return Task([thunk = std::move(thunk)](const platform::ExecutionContext& context) {
      return submitted(context, [thunk] { return wrap(thunk); });
    });
  }
  static Task fail(std::exception_ptr failure) {
    return Task([failure](const platform::ExecutionContext&) { return platform::Future<T>::failed(failure); });
  }
  static Task fromEither(Either<std::exception_ptr, T> either) {
    return Task([either = std::move(either)](const platform::ExecutionContext&) {
      return either.isLeft() ? platform::Future<T>::failed(either.left())
                             : platform::Future<T>::successful(either.right());
    });
  }
  /// Each run evaluates the thunk on `pool`, whatever the run's context.
  template <class F>
  static Task schedule(std::shared_ptr<platform::ExecutorService> pool, F thunk) {
    platform::ExecutionContext poolContext(std::move(pool));
    return Task([poolContext, thunk = std::move(thunk)](const platform::ExecutionContext&) {
      return submitted(poolContext, thunk);
    });
  }

  /// Starts a run on `context`.
  platform::Future<T> future(const platform::ExecutionContext& context) const {
    if (const auto* done = std::get_if<platform::Future<T>>(&run_)) return *done;
    return std::get<std::shared_ptr<const Run>>(run_)->start(context);
  }
  /// Starts a run and blocks until it ends; rethrows its failure unchanged.
  T unsafeRun(const platform::ExecutionContext& context) const { return future(context).get(); }

  template <class F>
  auto map(F f) const -> Task<std::decay_t<std::invoke_result_t<F, const T&>>> {
    using U = std::decay_t<std::invoke_result_t<F, const T&>>;
    return Task<U>([self = *this, f = std::move(f)](const platform::ExecutionContext& context) {
      platform::Promise<U> promise;
      self.future(context).onComplete(context, [promise, f](const platform::Outcome<T>& outcome) {
        if (!outcome.isSuccess()) {
          promise.tryFailure(outcome.failure());
          return;
        }
        try {
          promise.trySuccess(f(outcome.get()));
        } catch (...) {
          promise.tryFailure(std::current_exception());
        }
      });
      return promise.future();
    });
  }

  template <class F>
  auto flatMap(F f) const -> Task<typename detail::TaskValue<std::decay_t<std::invoke_result_t<F, const T&>>>::type> {
    using U = typename detail::TaskValue<std::decay_t<std::invoke_result_t<F, const T&>>>::type;
    return Task<U>([self = *this, f = std::move(f)](const platform::ExecutionContext& context) {
      platform::Promise<U> promise;
      self.future(context).onComplete(context, [promise, f, context](const platform::Outcome<T>& outcome) {
        if (!outcome.isSuccess()) {
          promise.tryFailure(outcome.failure());
          return;
        }
        try {
          Task<U> next = wrap([&] { return f(outcome.get()); });
          next.future(context).onComplete(
              context, [promise](const platform::Outcome<U>& second) { promise.tryComplete(second); });
        } catch (...) {
          promise.tryFailure(std::current_exception());
        }
      });
      return promise.future();
    });
  }

  Task handle(Recovery recovery) const {
    return Task([self = *this, recovery = std::move(recovery)](const platform::ExecutionContext& context) {
      platform::Promise<T> promise;
      self.future(context).onComplete(context, [promise, recovery](const platform::Outcome<T>& outcome) {
        if (outcome.isSuccess()) {
          promise.tryComplete(outcome);
          return;
        }
        try {
          std::optional<T> recovered = recovery(outcome.failure());
          if (recovered) {
            promise.trySuccess(std::move(*recovered));
          } else {
            promise.tryComplete(outcome);
          }
        } catch (...) {
          promise.tryFailure(std::current_exception());
        }
      });
      return promise.future();
    });
  }

  /// Never fails: the failure, if any, comes back on the left.
  Task<Either<std::exception_ptr, T>> attempt() const {
    using Attempted = Either<std::exception_ptr, T>;
    return map([](const T& value) -> Attempted { return Right(value); })
        .handle([](const std::exception_ptr& failure) -> std::optional<Attempted> { return Attempted(Left(failure)); });
  }

  /// The same run function, or the same completed future.
  bool operator==(const Task& other) const { return run_ == other.run_; }
  std::string toString() const { return "Task(<function1>)"; }

 private:
  template <class>
  friend class Task;

  template <class F>
  static platform::Future<T> submitted(const platform::ExecutionContext& context, F thunk) {
    platform::Promise<T> promise;
    context.execute([promise, thunk = std::move(thunk)] {
      try {
        promise.trySuccess(thunk());
      } catch (...) {
        promise.tryFailure(std::current_exception());
      }
    });
    return promise.future();
  }

  // What a run does, shared by the copies of a task.
  struct Run {
    virtual ~Run() = default;
    virtual platform::Future<T> start(const platform::ExecutionContext& context) const = 0;
  };
  template <class F>
  struct RunOf final : Run {
    explicit RunOf(F run) : run(std::move(run)) {}
    platform::Future<T> start(const platform::ExecutionContext& context) const override { return run(context); }
    F run;
  };

  explicit Task(platform::Future<T> done) : run_(std::move(done)) {}

  std::variant<std::shared_ptr<const Run>, platform::Future<T>> run_;
};

/// The values of futures already started, in list order: at once when
/// every one is done, else once the last one is. When all are done the
/// first failure in list order fails the whole; otherwise the first in time
/// does, at once, and the others are ignored.
template <class T>
platform::Future<std::vector<T>> gatherStarted(const std::vector<platform::Future<T>>& started,
                                               const platform::ExecutionContext& context) {
  // All done already, as lookups answered from memory are: the values in
  // list order at once, with no shared state and no promise, which would
  // cost more than such tasks.
  std::vector<const platform::Outcome<T>*> outcomes;
  outcomes.reserve(started.size());
  for (const platform::Future<T>& future : started) outcomes.push_back(future.ifCompleted());
  if (std::find(outcomes.begin(), outcomes.end(), nullptr) == outcomes.end()) {
    std::vector<T> values;
    values.reserve(outcomes.size());
    for (const platform::Outcome<T>* outcome : outcomes) {
      if (!outcome->isSuccess()) return platform::Future<std::vector<T>>::failed(outcome->failure());
      values.push_back(outcome->get());
    }
    return platform::Future<std::vector<T>>::successful(std::move(values));
  }
  struct Gathered {
    std::mutex mutex;
    std::vector<std::optional<T>> values;
    std::size_t remaining;
  };
  auto gathered = std::make_shared<Gathered>();
  gathered->values.resize(started.size());
  gathered->remaining = started.size();
  platform::Promise<std::vector<T>> promise;
  for (std::size_t index = 0; index < started.size(); ++index) {
    const auto record = [gathered, promise, index](const platform::Outcome<T>& outcome) {
      if (!outcome.isSuccess()) {
        promise.tryFailure(outcome.failure());
        return;
      }
      std::lock_guard lock(gathered->mutex);
      gathered->values[index] = outcome.get();
      if (--gathered->remaining > 0) return;
      std::vector<T> values;
      values.reserve(gathered->values.size());
      for (std::optional<T>& value : gathered->values) values.push_back(std::move(*value));
      promise.trySuccess(std::move(values));
    };
    // A future that is done already is recorded at once, as above.
    if (outcomes[index] != nullptr) {
      record(*outcomes[index]);
    } else {
      started[index].onComplete(context, record);
    }
  }
  return promise.future();
}

/// Runs every Task side by side (each started in list order on the calling
/// thread) and gives their values in list order, as `gatherStarted`.
template <class T>
Task<std::vector<T>> gather(std::vector<Task<T>> tasks) {
  return Task<std::vector<T>>([tasks = std::move(tasks)](const platform::ExecutionContext& context) {
    std::vector<platform::Future<T>> started;
    started.reserve(tasks.size());
    for (const Task<T>& task : tasks) started.push_back(task.future(context));
    return gatherStarted(started, context);
  });
}

}  // namespace dirizada::util
