/*
 * Defines the three shared instances and passes reconciliation straight to
 * VersionConstraint::merge, whichever instance is asked.
 */
#include "dirizada/version/constraint_reconciliation.h"

namespace dirizada::version {

// Constant initialization makes these usable from other files' static initializers.
constinit const ConstraintReconciliation ConstraintReconciliation::Default{0, "Default"};
constinit const ConstraintReconciliation ConstraintReconciliation::SemVer{1, "SemVer"};
constinit const ConstraintReconciliation ConstraintReconciliation::Strict{2, "Strict"};

std::optional<VersionConstraint> ConstraintReconciliation::reconcile(
    std::span<const VersionConstraint> constraints) const {
  return VersionConstraint::merge(constraints);
}

}  // namespace dirizada::version
