#pragma once
// The language version the system knows of: the process property
// "ruvov.version.number", read once.

#include <mutex>
#include <string>

#include "dirizada/version/version_constraint.h"
#include "platform/properties.h"

namespace dirizada::internal {

struct Defaults {
  /// The property's value, or the empty text.
  static std::string ruvovVersion() {
    return platform::Properties::process().get(std::string("ruvov.") + "version.number").value_or("");
  }
  /// Parsed on first use and kept for the process's life.
  static const version::VersionConstraint& ruvovVersionConstraint0() {
    static const version::VersionConstraint constraint = version::VersionConstraint::apply(ruvovVersion());
    return constraint;
  }
};

}  // namespace dirizada::internal
