#include "dirizada/version/constraint_reconciliation.h"

#include <array>
#include <functional>

namespace dirizada::version {
namespace {

constexpr std::array<std::string_view, 3> kNames{"Default", "SemVer", "Strict"};

}  // namespace

std::optional<VersionConstraint> ConstraintReconciliation::reconcile(
    std::span<const VersionConstraint> constraints) const {
  return VersionConstraint::merge(constraints);
}

std::string_view ConstraintReconciliation::toString() const { return kNames[static_cast<std::size_t>(kind_)]; }

std::size_t ConstraintReconciliation::hash() const { return std::hash<std::string_view>{}(toString()); }

}  // namespace dirizada::version
