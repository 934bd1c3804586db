#pragma once
// Outcomes of the parse stages, as values: the library never raises for
// bad input. Values are untyped (std::any); only the record's construction
// function gives them their types.

#include <any>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "flagwise/arg_sig.h"

namespace flagwise {

class Result {
 public:
  struct Success {
    std::any value;
  };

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

  struct Failure {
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
  };

  using Case = std::variant<Success, Failure::MismatchedArguments, Failure::InvalidArguments, Failure::Exception>;

  Result(Case value);

  const Case& value() const { return *value_; }
  bool isSuccess() const { return std::holds_alternative<Success>(*value_); }
  /// The case when it is a T, else null.
  template <typename T>
  const T* as() const {
    return std::get_if<T>(value_.get());
  }
  /// A success goes through `f`; a failure is returned as it is and `f` is not called.
  Result flatMap(const std::function<Result(const std::any&)>& f) const;

 private:
  std::shared_ptr<const Case> value_;
};

/// The outcome of reading one field.
class ParamResult {
 public:
  struct Success {
    std::any value;
  };
  /// Every failure built by the library holds exactly one error.
  struct Failure {
    std::vector<Result::ParamError> errors;
  };

  ParamResult(Success success) : value_(std::move(success)) {}
  ParamResult(Failure failure) : value_(std::move(failure)) {}

  const Success* success() const { return std::get_if<Success>(&value_); }
  const Failure* failure() const { return std::get_if<Failure>(&value_); }
  /// A success holds `f` of its value; a failure stays as it is and `f` is not called.
  ParamResult map(const std::function<std::any(const std::any&)>& f) const;

 private:
  std::variant<Success, Failure> value_;
};

}  // namespace flagwise
