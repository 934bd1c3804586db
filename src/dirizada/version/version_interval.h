#pragma once
// A range of versions with optional lower and upper bounds, each inside or
// outside the range. Any combination can be built; `isValid` tells whether it
// denotes a usable range. Bounds are compared by the version order, equality
// is by the bounds' texts.

#include <cstddef>
#include <optional>
#include <string>

#include "dirizada/version/version.h"

namespace dirizada::version {

struct VersionInterval {
  std::optional<Version> from;
  std::optional<Version> to;
  bool fromIncluded = false;
  bool toIncluded = false;

  /// The interval without bounds, (,): what constraints without a range hold.
  static const VersionInterval& unbounded();

  /// A non-empty range, with absent bounds marked as excluded.
  bool isValid() const;
  bool contains(const Version& version) const;
  /// The intersection, none when it is not valid. At equal bounds this
  /// interval's version is kept, included only when both include it.
  std::optional<VersionInterval> merge(const VersionInterval& other) const;
  /// Bracket notation, such as [1.0,2.0) or (,).
  std::string repr() const;
  /// "VersionInterval(Some(Version(1.0)), None, true, false)".
  std::string toString() const;
  std::size_t hash() const;

  bool operator==(const VersionInterval&) const = default;
};

}  // namespace dirizada::version

template <>
struct std::hash<dirizada::version::VersionInterval> {
  std::size_t operator()(const dirizada::version::VersionInterval& interval) const { return interval.hash(); }
};
