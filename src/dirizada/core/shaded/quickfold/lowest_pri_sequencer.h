#pragma once
// How a sequence of two value-yielding parsers combines their values.

#include <utility>

#include "dirizada/core/shaded/quickfold/parse_value.h"

namespace dirizada::core::shaded::quickfold {

struct LowestPriSequencer {
  /// The pairing sequencer: (left, right).
  static ParseValue sequencer1(ParseValue left, ParseValue right) {
    return ParseValue::of(std::pair<ParseValue, ParseValue>(std::move(left), std::move(right)));
  }
};

}  // namespace dirizada::core::shaded::quickfold
