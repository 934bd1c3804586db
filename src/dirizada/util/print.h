#pragma once
// Helpers of the resolver's error and conflict reports.

#include <string>

#include "dirizada/version/version.h"
#include "dirizada/version/version_constraint.h"

namespace dirizada::util {

class Print {
 public:
  /// Whether `version` fits `constraint` for a report: inside its interval
  /// when it has a range; without one, when its preferred version agrees with
  /// `version` on the first two "."-separated parts.
  static bool compatibleVersions(const version::VersionConstraint& constraint, const version::Version& version);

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
