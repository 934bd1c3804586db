#pragma once
// The errors of the path library. All of them are invalid-argument failures;
// the checks on a value's shape carry messages that begin with
// "requirement failed: ".

#include <string>
#include <string_view>

#include "platform/failure.h"

namespace vado {

/// Any failure raised by the path library itself.
class PathError : public platform::Failure {
 public:
  using platform::Failure::Failure;
};

/// Raised when a path's ".." steps would take it above the root directory.
class AbsolutePathOutsideRoot : public PathError {
 public:
  static constexpr std::string_view kTypeName = "vado.PathError.AbsolutePathOutsideRoot";
  static constexpr std::string_view kMessage =
      "The path created has enough ..s that it would start outside the root directory";

  AbsolutePathOutsideRoot();
};

/// Raises the PathError "requirement failed: " + `detail`.
[[noreturn]] void requirementFailed(std::string_view detail);

}  // namespace vado
