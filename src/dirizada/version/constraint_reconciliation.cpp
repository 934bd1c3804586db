#include "dirizada/version/constraint_reconciliation.h"

#include <functional>

namespace dirizada::version {

std::optional<VersionConstraint> ConstraintReconciliation::reconcile(
    std::span<const VersionConstraint> constraints) const {
  return VersionConstraint::merge(constraints);
}

std::string_view ConstraintReconciliation::toString() const {
  switch (kind_) {
    case Kind::Default: return "Default";
    case Kind::SemVer: return "SemVer";
    case Kind::Strict: return "Strict";
  }
  return "Default";
}

std::size_t ConstraintReconciliation::hash() const { return std::hash<std::string_view>{}(toString()); }

}  // namespace dirizada::version
