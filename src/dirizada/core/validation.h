#pragma once
// The one place that decides which characters a coordinate may not hold:
// "/" and "\", which would otherwise let a name act as a path separator.

#include <string>
#include <string_view>

#include "dirizada/util/either.h"

namespace dirizada::core {

class Validation {
 public:
  /// The characters refused, in the order a message names them.
  static constexpr char kForbidden[] = "/\\";

  /// The value itself, or the message "<what> <value> contains invalid '<c>'"
  /// naming "/" before "\" whatever their positions; never raises.
  static util::Either<std::string, std::string> validateCoordinate(std::string_view value, std::string_view what);
  /// Whether `validateCoordinate` accepts the value, without its message.
  static bool isValid(std::string_view value);
  /// The value itself; raises a java.lang.AssertionError with the message of
  /// `validateCoordinate` when the value is refused.
  static std::string_view assertValid(std::string_view value, std::string_view what);
};

}  // namespace dirizada::core
