/*
 * Turns a finished run into a result and renders that result as text. A success keeps the value
 * and end index; a failure keeps its label, its index and a share of the input, because line and
 * column are worked out only when the message is asked for.
 */
#include "dirizada/core/shaded/quickfold/parsed.h"

#include "dirizada/core/shaded/quickfold/internal/util.h"

namespace dirizada::core::shaded::quickfold {

std::string Parsed::Success::toString() const {
  return "Parsed.Success(" + value.toString() + ", " + std::to_string(index) + ")";
}

std::string Parsed::Failure::msg() const {
  if (label.empty()) {
    return "Position " + extra.input->prettyIndex(index) + ", found " + formatTrailing(*extra.input, index);
  }
  // The label and failure index form a one-entry stack here, so extra.stack has no part in this
  // message. Label x at index 0 of "b" gives: Expected x:1:1, found "b".
  return formatMsg(*extra.input, {{label, index}}, index);
}

std::string Parsed::Failure::toString() const { return "Parsed.Failure(" + msg() + ")"; }

std::string Parsed::Failure::formatMsg(const IndexedParserInput& input, const ParsingRun::FailureStack& stack,
                                       std::int32_t index) {
  return "Expected " + formatStack(input, stack) + ", found " + formatTrailing(input, index);
}

std::string Parsed::Failure::formatStack(const IndexedParserInput& input, const ParsingRun::FailureStack& stack) {
  std::string text;
  for (std::size_t i = 0; i < stack.size(); ++i) {
    if (i > 0) text += " / ";
    text += stack[i].first + ":" + input.prettyIndex(stack[i].second);
  }
  return text;
}

std::string Parsed::Failure::formatTrailing(const IndexedParserInput& input, std::int32_t index) {
  // The slice is clamped to the input, so a failure at the very end shows as an empty pair of
  // quotes.
  return internal::Util::literalize(input.slice(index, index + 10), false);
}

Parsed Parsed::fromParsingRun(const ParsingRun& run) {
  if (run.isSuccess) return Success{run.successValue, run.index};
  // Rendering here forces the lazy texts. No recorded message leaves the label empty, while a
  // recorded empty list renders as "()" and so counts as a label.
  std::string label = run.lastFailureMsg ? run.lastFailureMsg->render() : std::string();
  return Failure{std::move(label), run.index, Extra{run.input, run.failureStack}};
}

std::string Parsed::toString() const {
  return std::visit([](const auto& result) { return result.toString(); }, result_);
}

}  // namespace dirizada::core::shaded::quickfold
