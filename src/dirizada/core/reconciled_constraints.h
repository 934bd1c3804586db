#pragma once
// The constraints last reconciled for each module, and the outcome: a merge
// that starts afresh mostly reconciles the same constraints as the groups it
// drops did, and answering from here keeps the very outcomes they chose.
// Not synchronised: the merge keeping it holds its own lock around it.

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "dirizada/version/constraint_reconciliation.h"
#include "dirizada/version/version_constraint.h"

namespace dirizada::core {

class Dependency;
class Module;

/// The dependencies of one module, read in place from the list they are
/// merged from.
using MemberRefs = std::span<const std::shared_ptr<const Dependency>* const>;

class ReconciledConstraints {
 public:
  /// The outcome for the members' constraints followed by `extra` under
  /// this strategy, or none when they are not the ones remembered; a failed
  /// reconciliation is a null constraint inside.
  std::optional<std::optional<version::VersionConstraint>> find(
      const std::shared_ptr<const Module>& module, version::ConstraintReconciliation strategy, MemberRefs members,
      std::span<const version::VersionConstraint> extra) const;
  void remember(const std::shared_ptr<const Module>& module, version::ConstraintReconciliation strategy,
                std::vector<version::VersionConstraint> constraints, std::optional<version::VersionConstraint> outcome);

 private:
  struct Entry {
    // Held so that the key's address is not taken by another module.
    std::shared_ptr<const Module> module;
    version::ConstraintReconciliation strategy;
    std::vector<version::VersionConstraint> constraints;
    std::optional<version::VersionConstraint> outcome;
  };
  std::unordered_map<const Module*, Entry> entries_;
};

/// The outcomes of the reconciliations made, by strategy and constraints in
/// order: the modules of a graph mostly reconcile the same few constraints
/// ("1.0" from each dependent), and a merge of two or more constraints
/// interns what it makes, so merging them again would give the very outcome
/// kept here. A lazy constraint stands for every lazy one of its text,
/// which has the same parse; an eager one only for itself. Not
/// synchronised, as above.
class ReconciledOutcomes {
 public:
  /// The outcome kept for the members' constraints followed by `extra`,
  /// none for a failed reconciliation; null when there is none, or fewer
  /// than two constraints (one merges to itself). Read in place, so that a
  /// reconciliation known already copies no constraint.
  const std::optional<version::VersionConstraint>* find(version::ConstraintReconciliation strategy, MemberRefs members,
                                                        std::span<const version::VersionConstraint> extra) const;
  void remember(version::ConstraintReconciliation strategy, std::span<const version::VersionConstraint> constraints,
                std::optional<version::VersionConstraint> outcome);

 private:
  struct Entry {
    version::ConstraintReconciliation strategy;
    std::vector<version::VersionConstraint> constraints;
    std::optional<version::VersionConstraint> outcome;
  };
  // Folds the hash of each constraint's text, which it hashes once, into
  // `hash`, started from the number of constraints.
  static std::size_t hashWith(std::size_t hash, const version::VersionConstraint& constraint);
  std::unordered_multimap<std::size_t, Entry> entries_;
};

}  // namespace dirizada::core
