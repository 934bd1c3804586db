#pragma once
// Text helpers of the parser runtime: line starts for positions, quoting of
// input text in messages, and the rendering and joining of expectations.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dirizada/core/shaded/quickfold/internal/msgs.h"

namespace dirizada::core::shaded::quickfold::internal {

struct Util {
  /// The index of each line's first unit, ascending, starting with 0. CR, LF
  /// and the pairs CR LF and LF CR end a line; a final line end adds an empty line.
  static std::vector<std::int32_t> lineNumberLookup(std::u16string_view text);
  /// The text in double quotes with Java-style escapes; with `unicode` also
  /// every unit from 0x7F up as "\u%04x".
  static std::string literalize(std::string_view text, bool unicode);
  /// The rendering of a message list (see Msgs::render).
  static std::string parenthize(const std::vector<Msgs::Item>& items);
  /// The expectation of two parsers in sequence: one side when the other is
  /// empty, otherwise "left ~ right".
  static Msgs joinBinOp(const Msgs& left, const Msgs& right);
};

}  // namespace dirizada::core::shaded::quickfold::internal
