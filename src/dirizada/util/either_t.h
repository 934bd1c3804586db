#pragma once
// EitherT: a Task whose value is an Either. Each step runs only after the
// previous one produced a value; an error on the left short-circuits the rest
// of the chain as data. Failures of the Task itself pass through untouched.

#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include "dirizada/util/either.h"
#include "dirizada/util/task.h"

namespace dirizada::util {

template <class L, class R>
class EitherT {
 public:
  using Result = Either<L, R>;

  explicit EitherT(Task<Result> computation) : computation_(std::move(computation)) {}

  static EitherT point(R value) { return EitherT(Task<Result>::point(Right(std::move(value)))); }
  /// Lifts a ready either.
  static EitherT fromEither(Result either) { return EitherT(Task<Result>::point(std::move(either))); }

  const Task<Result>& computation() const { return computation_; }

  template <class F>
  auto map(F f) const -> EitherT<L, std::decay_t<std::invoke_result_t<F, const R&>>> {
    using Mapped = EitherT<L, std::decay_t<std::invoke_result_t<F, const R&>>>;
    return Mapped(computation_.map([f = std::move(f)](const Result& either) { return either.map(f); }));
  }

  template <class F>
  auto leftMap(F f) const -> EitherT<std::decay_t<std::invoke_result_t<F, const L&>>, R> {
    using Mapped = EitherT<std::decay_t<std::invoke_result_t<F, const L&>>, R>;
    return Mapped(computation_.map([f = std::move(f)](const Result& either) { return either.leftMap(f); }));
  }

  /// `f` builds the next step from a value; an error skips it.
  template <class F>
  auto flatMap(F f) const -> std::decay_t<std::invoke_result_t<F, const R&>> {
    using Next = std::decay_t<std::invoke_result_t<F, const R&>>;
    using NextResult = typename Next::Result;
    return Next(computation_.flatMap([f = std::move(f)](const Result& either) -> Task<NextResult> {
      if (either.isLeft()) return Task<NextResult>::point(Left(either.left()));
      return f(either.right()).computation();
    }));
  }

  /// `f` builds the next step from an error; a value skips it.
  template <class F>
  auto leftFlatMap(F f) const -> std::decay_t<std::invoke_result_t<F, const L&>> {
    using Next = std::decay_t<std::invoke_result_t<F, const L&>>;
    using NextResult = typename Next::Result;
    return Next(computation_.flatMap([f = std::move(f)](const Result& either) -> Task<NextResult> {
      if (either.isRight()) return Task<NextResult>::point(Right(either.right()));
      return f(either.left()).computation();
    }));
  }

  /// On an error, continues with the alternative, built only then (once per run).
  EitherT orElse(std::function<EitherT()> alternative) const {
    return EitherT(computation_.flatMap([alternative = std::move(alternative)](const Result& either) {
      if (either.isRight()) return Task<Result>::point(either);
      return alternative().computation();
    }));
  }

  bool operator==(const EitherT& other) const { return computation_ == other.computation_; }
  std::string toString() const { return "EitherT(" + computation_.toString() + ")"; }

 private:
  Task<Result> computation_;
};

}  // namespace dirizada::util
