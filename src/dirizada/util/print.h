#pragma once
// Helpers of the resolver's error and conflict reports.

#include <string>

namespace dirizada::util {

class Print {
 public:
  /// The codes reports wrap around highlighted text: coloured() when colour
  /// output is wanted, plain() (all empty) otherwise.
  struct Colors {
    std::string red;
    std::string yellow;
    std::string reset;

    static const Colors& coloured();
    static const Colors& plain();
    bool operator==(const Colors&) const = default;
    std::string toString() const { return "Colors(" + red + ", " + yellow + ", " + reset + ")"; }
  };
};

}  // namespace dirizada::util
