#include "dirizada/core/reconciled_constraints.h"

#include <algorithm>
#include <cstddef>

#include "dirizada/core/dependency.h"
#include "dirizada/core/module.h"

namespace dirizada::core {

using version::VersionConstraint;

std::optional<std::optional<VersionConstraint>> ReconciledConstraints::find(
    const std::shared_ptr<const Module>& module, version::ConstraintReconciliation strategy, MemberRefs members,
    std::span<const VersionConstraint> extra) const {
  const auto found = entries_.find(module.get());
  if (found == entries_.end() || !(found->second.strategy == strategy)) return std::nullopt;
  const std::vector<VersionConstraint>& known = found->second.constraints;
  if (known.size() != members.size() + extra.size()) return std::nullopt;
  for (std::size_t index = 0; index < members.size(); ++index) {
    if (!(known[index] == (*members[index])->versionConstraint())) return std::nullopt;
  }
  if (!std::equal(extra.begin(), extra.end(), known.begin() + static_cast<std::ptrdiff_t>(members.size()))) {
    return std::nullopt;
  }
  return found->second.outcome;
}

void ReconciledConstraints::remember(const std::shared_ptr<const Module>& module,
                                     version::ConstraintReconciliation strategy,
                                     std::vector<VersionConstraint> constraints,
                                     std::optional<VersionConstraint> outcome) {
  entries_.insert_or_assign(module.get(), Entry{module, strategy, std::move(constraints), std::move(outcome)});
}

}  // namespace dirizada::core
