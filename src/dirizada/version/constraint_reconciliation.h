#pragma once
// How several constraints collected for one module become one. The three
// strategies differ only in name: each merges the constraints in the given
// order.

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "dirizada/version/version_constraint.h"

namespace dirizada::version {

class ConstraintReconciliation {
 public:
  static const ConstraintReconciliation Default;
  static const ConstraintReconciliation SemVer;
  static const ConstraintReconciliation Strict;

  /// `VersionConstraint::merge` of the constraints: none when they conflict.
  std::optional<VersionConstraint> reconcile(std::span<const VersionConstraint> constraints) const;
  /// "Default", "SemVer" or "Strict".
  std::string_view toString() const;
  std::size_t hash() const;
  bool operator==(const ConstraintReconciliation&) const = default;

 private:
  enum class Kind { Default, SemVer, Strict };
  constexpr explicit ConstraintReconciliation(Kind kind) : kind_(kind) {}
  Kind kind_;
};

inline constexpr ConstraintReconciliation ConstraintReconciliation::Default{Kind::Default};
inline constexpr ConstraintReconciliation ConstraintReconciliation::SemVer{Kind::SemVer};
inline constexpr ConstraintReconciliation ConstraintReconciliation::Strict{Kind::Strict};

}  // namespace dirizada::version

template <>
struct std::hash<dirizada::version::ConstraintReconciliation> {
  std::size_t operator()(const dirizada::version::ConstraintReconciliation& strategy) const { return strategy.hash(); }
};
