#pragma once
// A value holding exactly one of two sides: an expected, reportable error
// (left) or a result (right). Built with Left(x) / Right(x), which convert to
// any Either with a matching side.

#include <cstddef>
#include <exception>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "platform/failure.h"
#include "platform/record_text.h"

namespace dirizada::util {

template <class L>
struct LeftValue {
  L value;
};
template <class R>
struct RightValue {
  R value;
};

template <class L>
LeftValue<std::decay_t<L>> Left(L&& value) {
  return {std::forward<L>(value)};
}
template <class R>
RightValue<std::decay_t<R>> Right(R&& value) {
  return {std::forward<R>(value)};
}

template <class L, class R>
class Either {
 public:
  using LeftType = L;
  using RightType = R;

  template <class U>
  requires std::is_constructible_v<L, U&&> Either(LeftValue<U> left)
      : state_(std::in_place_index<0>, std::move(left.value)) {}
  template <class U>
  requires std::is_constructible_v<R, U&&> Either(RightValue<U> right)
      : state_(std::in_place_index<1>, std::move(right.value)) {}

  bool isLeft() const { return state_.index() == 0; }
  bool isRight() const { return state_.index() == 1; }
  /// The error side; only valid when isLeft().
  const L& left() const { return std::get<0>(state_); }
  /// The value side; only valid when isRight().
  const R& right() const { return std::get<1>(state_); }
  /// The value side moved out, for a caller that keeps it; only valid when isRight().
  R takeRight() && { return std::get<1>(std::move(state_)); }

  /// Maps the value side, passing an error on.
  template <class F>
  auto map(F&& f) const -> Either<L, std::invoke_result_t<F, const R&>> {
    if (isLeft()) return Left(left());
    return Right(f(right()));
  }
  /// Maps the error side, passing a value on.
  template <class F>
  auto leftMap(F&& f) const -> Either<std::invoke_result_t<F, const L&>, R> {
    if (isRight()) return Right(right());
    return Left(f(left()));
  }

  bool operator==(const Either& other) const = default;
  std::string toString() const {
    return isLeft() ? "Left(" + sideText(left()) + ")" : "Right(" + sideText(right()) + ")";
  }

 private:
  template <class T>
  static std::string sideText(const T& side) {
    if constexpr (std::is_same_v<T, std::exception_ptr>) {
      return platform::describe(side);
    } else {
      return platform::textOf(side);
    }
  }
  std::variant<L, R> state_;
};

}  // namespace dirizada::util
