#pragma once
// The one place that decides which coordinates are refused: those that could
// act as a path once they are part of a URL or a file name. "/", "\" and NUL
// anywhere; and, in the value trimmed as coordinates are (blanks and controls
// around it dropped), "..", a control character, or any of these once "%XX"
// escapes are decoded, as a file: repository decodes them.

#include <string>
#include <string_view>

#include "dirizada/util/either.h"
#include "platform/failure.h"

namespace dirizada::core {

/// A coordinate refused as a module or dependency is made: a
/// java.lang.AssertionError to whoever lets it through, and the error of the
/// project that declares it where the resolution completes that project.
class InvalidCoordinate : public platform::Failure {
 public:
  explicit InvalidCoordinate(std::string message) : Failure(platform::kAssertionError, std::move(message)) {}
};

class Validation {
 public:
  /// The characters refused as written, in the order a message names them.
  static constexpr char kForbidden[] = "/\\";

  /// The value itself, or the message "<what> <value> contains invalid '<c>'"
  /// where <c> is "/" before "\" whatever their positions, then "..", then
  /// the first control character as U+XXXX; never raises.
  static util::Either<std::string, std::string> validateCoordinate(std::string_view value, std::string_view what);
  /// Whether `validateCoordinate` accepts the value, without its message.
  static bool isValid(std::string_view value);
  /// The value itself; raises `InvalidCoordinate` with the message of
  /// `validateCoordinate` when the value is refused.
  static std::string_view assertValid(std::string_view value, std::string_view what);
};

}  // namespace dirizada::core
