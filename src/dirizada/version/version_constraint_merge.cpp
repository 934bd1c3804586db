/*
 * Reduces several constraints to one in two passes: the first intersects the intervals, the second
 * picks the highest preferred version and the highest latest selector. The second pass needs the
 * finished intersection, because its lower bound decides which preferred versions still count.
 */
#include <vector>

#include "dirizada/version/version_constraint.h"

namespace dirizada::version {
namespace {

// A preferred version below the merged range is dropped rather than failing
// the merge: some other constraint raised the floor past it.
bool belowLowerBound(const Version& version, const VersionInterval& interval) {
  if (!interval.from) return false;
  const int c = version.compare(*interval.from);
  // A version equal to an excluded bound counts as below it, so (1.0,) drops a preferred 1.0.
  return c < 0 || (c == 0 && !interval.fromIncluded);
}

}  // namespace

std::optional<VersionConstraint> VersionConstraint::merge(std::span<const VersionConstraint> constraints) {
  if (constraints.empty()) return empty();
  if (constraints.size() == 1) {
    if (!constraints.front().isValid()) return std::nullopt;
    return constraints.front();
  }

  std::vector<const VersionInterval*> intervals;
  intervals.reserve(constraints.size());
  for (const VersionConstraint& constraint : constraints) intervals.push_back(&constraint.interval());
  VersionInterval merged = VersionInterval::unbounded();
  for (const VersionInterval* interval : intervals) {
    // The running result is the left operand, so at equal bounds the earlier constraint's version
    // stays.
    std::optional<VersionInterval> step = merged.merge(*interval);
    if (!step) return std::nullopt;
    merged = std::move(*step);
  }

  std::optional<Version> preferred;
  std::optional<Latest> latest;
  for (const VersionConstraint& constraint : constraints) {
    const std::optional<Version>& candidate = constraint.preferred();
    if (candidate && !belowLowerBound(*candidate, merged) && (!preferred || candidate->compare(*preferred) > 0)) {
      preferred = candidate;
    }
    const std::optional<Latest>& selector = constraint.latest();
    if (selector && (!latest || selector->compare(*latest) > 0)) latest = selector;
  }

  VersionConstraint result = from(std::move(merged), std::move(preferred), latest);
  // The interval is valid by now, so only a preferred version above it fails here: 2.5, or 2.0
  // itself, against [1.0,2.0).
  if (!result.isValid()) return std::nullopt;
  return result;
}

}  // namespace dirizada::version
