#pragma once
// Outcomes of the parse stages, as values: the library never raises for
// bad input. A stage's success carries its own type (the grouping of the
// tokens, the built record, one field's value); the failures are the same
// for every stage.

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "flagwise/arg_sig.h"

namespace flagwise {

/// Why one field has no value.
struct ParamError {
  /// The reader returned an error text.
  struct Failed {
    ArgSig arg;
    std::vector<std::string> tokens;
    std::string errMsg;
    bool operator==(const Failed&) const = default;
  };
  /// The reader raised.
  struct Exception {
    ArgSig arg;
    std::vector<std::string> tokens;
    std::exception_ptr e;
    bool operator==(const Exception&) const = default;
  };
  /// Computing the field's default raised.
  struct DefaultFailed {
    ArgSig arg;
    std::exception_ptr e;
    bool operator==(const DefaultFailed&) const = default;
  };

  std::variant<Failed, Exception, DefaultFailed> error;
  bool operator==(const ParamError&) const = default;
};

/// A failed parse stage. Copies share one case, so a failure passed on
/// unchanged stays the same failure.
class Failure {
 public:
  /// The tokens do not fit the signatures. Either `incomplete` is set and
  /// the three lists are empty, or it is not and one list is non-empty.
  struct MismatchedArguments {
    std::vector<ArgSig> missing;
    std::vector<std::string> unknown;
    std::vector<std::pair<ArgSig, std::vector<std::string>>> duplicate;
    std::optional<ArgSig> incomplete;
    bool operator==(const MismatchedArguments&) const = default;
  };
  /// One or more fields have no value.
  struct InvalidArguments {
    std::vector<ParamError> values;
    bool operator==(const InvalidArguments&) const = default;
  };
  /// Building the record raised.
  struct Exception {
    std::exception_ptr t;
    bool operator==(const Exception&) const = default;
  };

  using Case = std::variant<MismatchedArguments, InvalidArguments, Exception>;

  template <typename C>
  requires std::is_constructible_v<Case, C> Failure(C value) : case_(std::make_shared<const Case>(std::move(value))) {}

  const Case& value() const { return *case_; }
  /// The case when it is a C, else null.
  template <typename C>
  const C* as() const {
    return std::get_if<C>(case_.get());
  }

 private:
  std::shared_ptr<const Case> case_;
};

/// The outcome of a parse stage whose success is a T.
template <typename T>
class Result {
 public:
  struct Success {
    T value;
  };

  Result(Success success) : value_(std::move(success)) {}
  Result(Failure failure) : value_(std::move(failure)) {}

  bool isSuccess() const { return std::holds_alternative<Success>(value_); }
  const Success* success() const { return std::get_if<Success>(&value_); }
  const Failure* failure() const { return std::get_if<Failure>(&value_); }
  /// The failure's case when it is a C, else null.
  template <typename C>
  const C* as() const {
    const Failure* f = failure();
    return f ? f->as<C>() : nullptr;
  }

  /// A success goes through `f`, which returns the next stage's Result; a
  /// failure is returned as it is and `f` is not called.
  template <typename F>
  std::invoke_result_t<F, const T&> flatMap(F&& f) const {
    if (const Success* s = success()) return f(s->value);
    return *failure();
  }

 private:
  std::variant<Success, Failure> value_;
};

/// The outcome of reading one field whose value is a T.
template <typename T>
class ParamResult {
 public:
  struct Success {
    T value;
  };
  /// Every failure built by the library holds exactly one error.
  struct Failure {
    std::vector<ParamError> errors;
  };

  ParamResult(Success success) : value_(std::move(success)) {}
  ParamResult(Failure failure) : value_(std::move(failure)) {}

  const Success* success() const { return std::get_if<Success>(&value_); }
  const Failure* failure() const { return std::get_if<Failure>(&value_); }
  /// A success holds `f` of its value; a failure stays as it is and `f` is not called.
  template <typename F>
  ParamResult<std::invoke_result_t<F, const T&>> map(F&& f) const {
    using Mapped = ParamResult<std::invoke_result_t<F, const T&>>;
    if (const Success* s = success()) return typename Mapped::Success{f(s->value)};
    return typename Mapped::Failure{failure()->errors};
  }

 private:
  std::variant<Success, Failure> value_;
};

}  // namespace flagwise
