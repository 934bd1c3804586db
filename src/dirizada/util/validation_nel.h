#pragma once
// ValidationNel: a success value or a non-empty list of errors. Combining
// several keeps every error rather than stopping at the first.

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "dirizada/util/either.h"

namespace dirizada::util {

template <class E, class A>
class ValidationNel {
 public:
  using Result = Either<std::vector<E>, A>;

  static ValidationNel success(A value) { return ValidationNel(Right(std::move(value))); }
  static ValidationNel failure(E error) { return ValidationNel(Left(std::vector<E>{std::move(error)})); }
  /// The first error, then the others in their order.
  static ValidationNel failures(E first, std::vector<E> others) {
    others.insert(others.begin(), std::move(first));
    return ValidationNel(Left(std::move(others)));
  }
  /// An error becomes a one-element error list.
  static ValidationNel fromEither(Either<E, A> either) {
    return either.isLeft() ? failure(either.left()) : success(either.right());
  }

  /// Either the non-empty error list, in order, or the value.
  const Result& result() const { return result_; }
  bool isSuccess() const { return result_.isRight(); }

  template <class F>
  auto map(F f) const -> ValidationNel<E, std::decay_t<std::invoke_result_t<F, const A&>>> {
    using Mapped = ValidationNel<E, std::decay_t<std::invoke_result_t<F, const A&>>>;
    if (!isSuccess()) return Mapped::fromErrors(result_.left());
    return Mapped::success(f(result_.right()));
  }

  /// The triple of the three values, or every error of the three in order.
  template <class B, class C>
  ValidationNel<E, std::tuple<A, B, C>> zip(const ValidationNel<E, B>& b, const ValidationNel<E, C>& c) const {
    using Zipped = ValidationNel<E, std::tuple<A, B, C>>;
    if (isSuccess() && b.isSuccess() && c.isSuccess()) {
      return Zipped::success(std::make_tuple(result_.right(), b.result().right(), c.result().right()));
    }
    std::vector<E> errors;
    appendErrors(errors, *this);
    appendErrors(errors, b);
    appendErrors(errors, c);
    return Zipped::fromErrors(std::move(errors));
  }

  bool operator==(const ValidationNel& other) const = default;
  std::string toString() const { return "ValidationNel(" + result_.toString() + ")"; }

 private:
  template <class, class>
  friend class ValidationNel;

  explicit ValidationNel(Result result) : result_(std::move(result)) {}
  // Callers guarantee `errors` is not empty.
  static ValidationNel fromErrors(std::vector<E> errors) { return ValidationNel(Left(std::move(errors))); }
  template <class V>
  static void appendErrors(std::vector<E>& errors, const V& validation) {
    if (!validation.isSuccess()) {
      const auto& more = validation.result().left();
      errors.insert(errors.end(), more.begin(), more.end());
    }
  }

  Result result_;
};

}  // namespace dirizada::util
