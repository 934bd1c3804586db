#pragma once
// Texts into versions, intervals and constraints. Nothing here fails: a text
// of the wrong form gives none, and any text becomes some constraint.

#include <optional>
#include <string_view>

#include "dirizada/version/version.h"
#include "dirizada/version/version_constraint.h"
#include "dirizada/version/version_interval.h"

namespace dirizada::version {

class VersionParse {
 public:
  VersionParse() = delete;

  /// The trimmed text as a version when it is non-empty and every UTF-16 unit
  /// is a letter, a digit, ".", "-", "_" or "+".
  static std::optional<Version> version(std::string_view text);
  /// One bracketed interval such as [1.0,2.0) or [1.0]; not checked for validity.
  static std::optional<VersionInterval> versionInterval(std::string_view text);
  /// The last of several intervals joined by "," (as in [1,2),[3,4)).
  static std::optional<VersionInterval> multiVersionInterval(std::string_view text);
  /// A prefix followed by "+" (1.2.+, 1.2+, 1.2-+): from the prefix up to the
  /// prefix's "max", both included.
  static std::optional<VersionInterval> ivyLatestSubRevisionInterval(std::string_view text);
  /// The empty constraint, a latest selector, a sub-revision range, an
  /// interval, or else the whole text as a preferred version; always eager.
  static VersionConstraint eagerVersionConstraint(std::string_view text);
};

}  // namespace dirizada::version
