#pragma once
// The next step of a download that is usually decided the moment it starts:
// a warm lookup decides from the cache's own files, and a continuation job
// per step would cost it more than the step itself. A task that is not done
// yet is continued as Task::flatMap continues it.

#include <exception>
#include <type_traits>
#include <utility>

#include "dirizada/util/task.h"
#include "platform/concurrency.h"

namespace dirizada::cache::internal {

namespace at_once_detail {

// `f` of a successful outcome, started; a failure, also one `f` raises, as a failed future.
template <class U, class T, class F>
platform::Future<U> started(const F& f, const platform::Outcome<T>& outcome,
                            const platform::ExecutionContext& context) {
  if (!outcome.isSuccess()) return platform::Future<U>::failed(outcome.failure());
  try {
    return util::TaskCompanion::wrap([&] { return f(outcome.get()); }).future(context);
  } catch (...) {
    return platform::Future<U>::failed(std::current_exception());
  }
}

}  // namespace at_once_detail

/// `task` followed by the task `f` builds from its value: at once when
/// `task` is done as soon as it has started, else as a continuation.
template <class T, class F>
auto thenAtOnce(util::Task<T> task, F f) -> std::decay_t<std::invoke_result_t<F, const T&>> {
  using Next = std::decay_t<std::invoke_result_t<F, const T&>>;
  using U = typename Next::ValueType;
  return Next([task = std::move(task), f = std::move(f)](const platform::ExecutionContext& context) {
    const platform::Future<T> first = task.future(context);
    if (first.isCompleted()) return at_once_detail::started<U>(f, first.await(), context);
    platform::Promise<U> promise;
    first.onComplete(context, [promise, f, context](const platform::Outcome<T>& outcome) {
      const platform::Future<U> second = at_once_detail::started<U>(f, outcome, context);
      if (second.isCompleted()) {
        promise.tryComplete(second.await());
      } else {
        second.onComplete(context, [promise](const platform::Outcome<U>& last) { promise.tryComplete(last); });
      }
    });
    return promise.future();
  });
}

}  // namespace dirizada::cache::internal
