#pragma once
// brod::api::daemon::Result: the outcome of parsing the launcher's options,
// either the value or the error text to show.

#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "flagwise/outcome.h"

namespace brod::api::daemon {

template <typename T>
class Result {
 public:
  struct Success {
    T value;
    bool operator==(const Success&) const = default;
  };
  struct Failure {
    std::string error;
    bool operator==(const Failure&) const = default;
  };

  Result(Success success) : case_(std::move(success)) {}
  Result(Failure failure) : case_(std::move(failure)) {}

  /// A value becomes Success, an error text Failure.
  static Result fromEither(flagwise::Outcome<T> either) {
    if (!either.isSuccess()) return Failure{either.error()};
    return Success{std::move(either).takeValue()};
  }

  const Success* success() const { return std::get_if<Success>(&case_); }
  const Failure* failure() const { return std::get_if<Failure>(&case_); }
  /// The value of a Success; none for a Failure.
  std::optional<T> toOption() const {
    if (const Success* s = success()) return s->value;
    return std::nullopt;
  }

  bool operator==(const Result&) const = default;

 private:
  std::variant<Success, Failure> case_;
};

}  // namespace brod::api::daemon
