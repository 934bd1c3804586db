#pragma once
// The result of a parse: the top parser's value and end index, or a failure
// whose message names the position and the next characters of the input.

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

#include "dirizada/core/shaded/quickfold/parse_value.h"
#include "dirizada/core/shaded/quickfold/parser_input.h"
#include "dirizada/core/shaded/quickfold/parsing_run.h"

namespace dirizada::core::shaded::quickfold {

class Parsed {
 public:
  struct Success {
    ParseValue value;
    std::int32_t index;

    bool operator==(const Success&) const = default;
    /// "Parsed.Success(" + value + ", " + index + ")".
    std::string toString() const;
  };

  /// What a failure keeps to render its message later.
  struct Extra {
    std::shared_ptr<const IndexedParserInput> input;
    ParsingRun::FailureStack stack;
  };

  struct Failure {
    /// The rendered expectation; empty when none was recorded.
    std::string label;
    std::int32_t index;
    Extra extra;

    /// "Position l:c, found \"...\"" without a label, otherwise
    /// "Expected label:l:c, found \"...\"".
    std::string msg() const;
    /// "Parsed.Failure(" + msg() + ")".
    std::string toString() const;

    /// "Expected " + formatStack + ", found " + formatTrailing.
    static std::string formatMsg(const IndexedParserInput& input, const ParsingRun::FailureStack& stack,
                                 std::int32_t index);
    /// Each "name:l:c", joined with " / ".
    static std::string formatStack(const IndexedParserInput& input, const ParsingRun::FailureStack& stack);
    /// At most the next 10 characters, quoted.
    static std::string formatTrailing(const IndexedParserInput& input, std::int32_t index);
  };

  Parsed(Success success) : result_(std::move(success)) {}
  Parsed(Failure failure) : result_(std::move(failure)) {}

  static Parsed fromParsingRun(const ParsingRun& run);

  /// The success, or null for a failure.
  const Success* success() const { return std::get_if<Success>(&result_); }
  /// The failure, or null for a success.
  const Failure* failure() const { return std::get_if<Failure>(&result_); }
  std::string toString() const;

 private:
  std::variant<Success, Failure> result_;
};

}  // namespace dirizada::core::shaded::quickfold
