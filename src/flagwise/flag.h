#pragma once
// The two small value types that option fields use.

#include <vector>

namespace flagwise {

/// A presence flag: true when the flag was given.
struct Flag {
  bool value = false;
  bool operator==(const Flag&) const = default;
};

/// The values read from the tokens that follow the options, in token order.
template <typename T>
struct Leftover {
  std::vector<T> value;
  bool operator==(const Leftover&) const = default;
};

}  // namespace flagwise
