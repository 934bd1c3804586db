#pragma once
// The selectors "latest.stable", "latest.release" and "latest.integration":
// a dependency asking for the newest version of a kind instead of naming one.

#include <optional>
#include <string>
#include <string_view>

#include "dirizada/version/closed_enum.h"

namespace dirizada::version {

/// Named "Stable", "Release" and "Integration".
class Latest : public ClosedEnum<Latest> {
 public:
  static const Latest Stable;
  static const Latest Release;
  static const Latest Integration;

  /// The selector whose `asString` equals the text exactly, else none.
  static std::optional<Latest> apply(std::string_view text);

  /// "stable", "release" or "integration".
  std::string_view name() const;
  /// Stable 0, Release 1, Integration 2: the higher one wins a merge.
  int order() const { return ordinal(); }
  /// "latest." + name.
  std::string asString() const;
  /// -1, 0 or 1 by order.
  int compare(const Latest& other) const { return (order() > other.order()) - (order() < other.order()); }

 private:
  using ClosedEnum::ClosedEnum;
};

}  // namespace dirizada::version
