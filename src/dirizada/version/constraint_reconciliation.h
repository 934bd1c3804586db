#pragma once
// How several constraints collected for one module become one. The three
// strategies differ only in name: each merges the constraints in the given
// order.

#include <optional>
#include <span>

#include "dirizada/version/closed_enum.h"
#include "dirizada/version/version_constraint.h"

namespace dirizada::version {

/// Named "Default", "SemVer" and "Strict".
class ConstraintReconciliation : public ClosedEnum<ConstraintReconciliation> {
 public:
  static const ConstraintReconciliation Default;
  static const ConstraintReconciliation SemVer;
  static const ConstraintReconciliation Strict;

  /// `VersionConstraint::merge` of the constraints: none when they conflict.
  std::optional<VersionConstraint> reconcile(std::span<const VersionConstraint> constraints) const;

 private:
  using ClosedEnum::ClosedEnum;
};

}  // namespace dirizada::version
