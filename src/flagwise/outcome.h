#pragma once
// An error text or a value: what a reader reads and what a parse yields.

#include <optional>
#include <string>
#include <utility>

namespace flagwise {

template <typename T>
class Outcome {
 public:
  static Outcome failure(std::string errorText) { return Outcome(std::move(errorText), std::nullopt); }
  static Outcome success(T value) { return Outcome({}, std::move(value)); }

  bool isSuccess() const { return value_.has_value(); }
  /// The error text; empty on success.
  const std::string& error() const { return error_; }
  const T& value() const { return *value_; }
  T&& takeValue() && { return std::move(*value_); }

  /// A failure stays the same failure; a value goes through `f`.
  template <typename U, typename F>
  Outcome<U> map(F&& f) && {
    if (!isSuccess()) return Outcome<U>::failure(std::move(error_));
    return Outcome<U>::success(f(std::move(*value_)));
  }

  bool operator==(const Outcome&) const = default;

 private:
  Outcome(std::string error, std::optional<T> value) : error_(std::move(error)), value_(std::move(value)) {}

  std::string error_;
  std::optional<T> value_;
};

}  // namespace flagwise
