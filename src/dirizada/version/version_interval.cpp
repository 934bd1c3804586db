/*
 * Tests, intersects, prints and hashes version ranges. An intersection is built one side at a time
 * from the tighter bound, and only the validity check afterwards finds out that the two sides
 * crossed. Range decisions use the version order, while the hash follows the bounds' texts.
 */
#include "dirizada/version/version_interval.h"

namespace dirizada::version {
namespace {

struct Bound {
  std::optional<Version> version;
  bool included;
};

// The tighter of two bounds of one side; `keepGreater` picks the side.
Bound tighter(const Bound& mine, const Bound& theirs, bool keepGreater) {
  // An absent bound never restricts, so the other side's bound wins; with both absent the result
  // is marked excluded, as isValid demands.
  if (!mine.version && !theirs.version) return {std::nullopt, false};
  if (!theirs.version) return mine;
  if (!mine.version) return theirs;
  const int c = mine.version->compare(*theirs.version);
  if (c == 0) return {mine.version, mine.included && theirs.included};
  // For lower bounds 1.0 and 1.5, c is negative and keepGreater true, so theirs, 1.5, is taken;
  // for upper bounds 2.0 and 3.0 keepGreater is false and mine, 2.0, stays.
  return (c > 0) == keepGreater ? mine : theirs;
}

std::string optionalText(const std::optional<Version>& version) {
  return version ? "Some(" + version->toString() + ")" : "None";
}

}  // namespace

const VersionInterval& VersionInterval::unbounded() {
  static const VersionInterval instance;
  return instance;
}

bool VersionInterval::isValid() const {
  if (from && to) {
    const int c = from->compare(*to);
    // Equal bounds leave a single point, which both must include: [1.0,1.0] is valid, [1.0,1.0) is
    // not.
    if (!(c < 0 || (c == 0 && fromIncluded && toIncluded))) return false;
  }
  if (!from && fromIncluded) return false;
  if (!to && toIncluded) return false;
  return true;
}

bool VersionInterval::contains(const Version& version) const {
  if (from) {
    const int c = from->compare(version);
    if (c > 0 || (c == 0 && !fromIncluded)) return false;
  }
  if (to) {
    const int c = version.compare(*to);
    if (c > 0 || (c == 0 && !toIncluded)) return false;
  }
  return true;
}

std::optional<VersionInterval> VersionInterval::merge(const VersionInterval& other) const {
  const Bound lower = tighter({from, fromIncluded}, {other.from, other.fromIncluded}, true);
  const Bound upper = tighter({to, toIncluded}, {other.to, other.toIncluded}, false);
  VersionInterval merged{lower.version, upper.version, lower.included, upper.included};
  if (!merged.isValid()) return std::nullopt;
  return merged;
}

std::string VersionInterval::repr() const {
  std::string text = fromIncluded ? "[" : "(";
  if (from) text += from->repr();
  text += ',';
  if (to) text += to->repr();
  text += toIncluded ? "]" : ")";
  return text;
}

std::string VersionInterval::toString() const {
  return "VersionInterval(" + optionalText(from) + ", " + optionalText(to) + ", " + (fromIncluded ? "true" : "false") +
         ", " + (toIncluded ? "true" : "false") + ")";
}

std::size_t VersionInterval::hash() const {
  // The flags take the two lowest bits, and multiplying between the bounds makes their order
  // count. Equal intervals have equal bound texts and so equal hashes, as unordered containers
  // require.
  std::size_t value = (fromIncluded ? 1 : 0) | (toIncluded ? 2 : 0);
  for (const std::optional<Version>* bound : {&from, &to}) {
    value = value * 31 + (*bound ? (*bound)->hash() : 0x9e3779b9u);
  }
  return value;
}

}  // namespace dirizada::version
