/*
 * Keeps the outcomes of constraint reconciliations in two memories: one holds the last
 * reconciliation of each module, the other is shared by all modules and keyed by strategy and
 * constraint sequence. Both lookups match the members' constraints followed by the extra ones
 * against one flat stored list, so that list must be remembered in the same order. Nothing is
 * reconciled here; on a miss the caller has to do it.
 */
#include "dirizada/core/reconciled_constraints.h"

#include <algorithm>
#include <cstddef>

#include "dirizada/core/dependency.h"
#include "dirizada/core/module.h"
#include "platform/hash.h"

namespace dirizada::core {

using version::VersionConstraint;

// An empty outer optional is a miss, while a filled outer one with an empty inner one is a
// remembered failure, so callers must test the two levels separately.
std::optional<std::optional<VersionConstraint>> ReconciledConstraints::find(
    const std::shared_ptr<const Module>& module, version::ConstraintReconciliation strategy, MemberRefs members,
    std::span<const VersionConstraint> extra) const {
  const auto found = entries_.find(module.get());
  if (found == entries_.end() || !(found->second.strategy == strategy)) return std::nullopt;
  const std::vector<VersionConstraint>& known = found->second.constraints;
  // The length check keeps the indexing below in range. With two members and one extra, the stored
  // list must hold three: positions 0 and 1 are matched with the members, position 2 with the
  // extra.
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
  // A module has one entry, so a new outcome replaces the previous one even when the strategy
  // differs.
  entries_.insert_or_assign(module.get(), Entry{module, strategy, std::move(constraints), std::move(outcome)});
}

namespace {

// Whether merging `a` in place of `b` gives the same: they have the same
// parts.
bool standsFor(const VersionConstraint& a, const VersionConstraint& b) {
  // A lazy and an eager constraint of the same text fail both tests, so they never stand for each
  // other.
  return a.sameInstance(b) || (a.isLazy() && b.isLazy() && a.asString() == b.asString());
}

}  // namespace

std::size_t ReconciledOutcomes::hashWith(std::size_t hash, const VersionConstraint& constraint) {
  return platform::hashCombine(hash, constraint.hash());
}

// The pointer leads into the kept entry. Later insertions leave it valid, as rehashing does not
// move the elements of an unordered multimap, but it must not outlive this object.
const std::optional<VersionConstraint>* ReconciledOutcomes::find(version::ConstraintReconciliation strategy,
                                                                 MemberRefs members,
                                                                 std::span<const VersionConstraint> extra) const {
  const std::size_t size = members.size() + extra.size();
  if (size < 2) return nullptr;
  // The seed and the folding order must agree with those in `remember`: members a and b with extra
  // c fold as 3, a, b, c, just like the flat list of the three.
  std::size_t hash = size;
  for (const auto* member : members) hash = hashWith(hash, (*member)->versionConstraint());
  for (const VersionConstraint& constraint : extra) hash = hashWith(hash, constraint);
  const auto [begin, end] = entries_.equal_range(hash);
  for (auto entry = begin; entry != end; ++entry) {
    const Entry& known = entry->second;
    // The strategy is not part of the hash and different lists may collide, so a hash match alone
    // proves nothing. The equal size also keeps the split point below inside the stored list.
    if (!(known.strategy == strategy) || known.constraints.size() != size) continue;
    const auto memberStandsFor = [](const VersionConstraint& kept, const std::shared_ptr<const Dependency>* member) {
      return standsFor(kept, (*member)->versionConstraint());
    };
    const auto extraKnown = known.constraints.begin() + static_cast<std::ptrdiff_t>(members.size());
    if (std::equal(known.constraints.begin(), extraKnown, members.begin(), memberStandsFor) &&
        std::equal(extraKnown, known.constraints.end(), extra.begin(), standsFor)) {
      return &known.outcome;
    }
  }
  return nullptr;
}

void ReconciledOutcomes::remember(version::ConstraintReconciliation strategy,
                                  std::span<const VersionConstraint> constraints,
                                  std::optional<VersionConstraint> outcome) {
  // Shorter lists are dropped because `find` turns them away before looking.
  if (constraints.size() < 2) return;
  std::size_t hash = constraints.size();
  for (const VersionConstraint& constraint : constraints) hash = hashWith(hash, constraint);
  entries_.emplace(hash, Entry{strategy, std::vector<VersionConstraint>(constraints.begin(), constraints.end()),
                               std::move(outcome)});
}

}  // namespace dirizada::core
