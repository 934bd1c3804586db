#pragma once
// The two small value types that option fields use.

#include <string>
#include <vector>

#include "platform/record_text.h"

namespace flagwise {

/// A presence flag: true when the flag was given.
struct Flag {
  bool value = false;
  bool operator==(const Flag&) const = default;
  /// "Flag(true)" or "Flag(false)".
  std::string toString() const { return "Flag(" + platform::textOf(value) + ")"; }
};

/// The values read from the tokens that follow the options, in token order.
template <typename T>
struct Leftover {
  std::vector<T> value;
  bool operator==(const Leftover&) const = default;
  /// "Leftover(List(a, b))".
  std::string toString() const { return "Leftover(" + platform::textOf(value) + ")"; }
};

}  // namespace flagwise
