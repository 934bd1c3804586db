#pragma once
// What a dependency asks of a module's version: a text with an interval, an
// optional preferred version and an optional latest selector. A constraint is
// either eager (all parts known) or lazy (the text alone, parsed the first
// time a part is needed). Both kinds are interchangeable; equality and hash
// look at the text only. Copies are handles to one shared constraint.

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "dirizada/version/latest.h"
#include "dirizada/version/version.h"
#include "dirizada/version/version_interval.h"

namespace dirizada::version {

class VersionConstraint {
 public:
  /// A lazy constraint holding the text; nothing is parsed or checked.
  static VersionConstraint apply(std::string text);
  /// The constraint of the empty text: no version at all.
  static const VersionConstraint& empty();
  /// The empty constraint's interval: (absent, the empty version, false, false),
  /// which shows as (,) but is not the unbounded interval.
  static const VersionInterval& emptyInterval();
  /// The empty constraint for a version with the empty text, else one preferring it.
  static VersionConstraint fromVersion(const Version& version);
  /// The empty constraint for the empty text, else that text preferring `version`.
  static VersionConstraint fromPreferred(std::string text, Version version);
  static VersionConstraint fromInterval(std::string text, VersionInterval interval);
  static VersionConstraint fromLatest(std::string text, Latest latest);
  /// An eager constraint of these parts, its text written by `generateString`.
  static VersionConstraint from(VersionInterval interval, std::optional<Version> preferred,
                                std::optional<Latest> latest);
  /// The text of a constraint made of these parts, such as [1.0,2.0)&1.5;latest.release.
  static std::string generateString(const VersionInterval& interval, const std::optional<Version>& preferred,
                                    const std::optional<Latest>& latest);
  /// One constraint satisfying all of them, none when they conflict. Order
  /// decides ties; a single valid constraint comes back as itself.
  static std::optional<VersionConstraint> merge(std::span<const VersionConstraint> constraints);

  bool isLazy() const;
  /// The text; never parses.
  const std::string& asString() const;
  const VersionInterval& interval() const;
  const std::optional<Version>& preferred() const;
  const std::optional<Latest>& latest() const;
  /// The eager form: the parse of the text for a lazy constraint, the
  /// constraint itself for an eager one.
  VersionConstraint parsed() const;
  /// A valid interval, and no preferred version above it.
  bool isValid() const;
  /// `generateString` of this constraint's parts.
  std::string generateString() const;
  /// The preferred version, else the lower bound, else the empty version.
  const Version& compareKey() const;
  /// Orders by `compareKey`.
  int compare(const VersionConstraint& other) const;
  /// "VersionConstraint.Eager(...)" or "VersionConstraint.Lazy(text, [unparsed])";
  /// never parses.
  std::string toString() const;
  std::size_t hash() const;

  bool operator==(const VersionConstraint& other) const;
  /// Whether both handles denote one and the same constraint object.
  bool sameInstance(const VersionConstraint& other) const { return state_ == other.state_; }

 private:
  struct Parts;
  struct State;
  explicit VersionConstraint(std::shared_ptr<const State> state);
  static VersionConstraint eager(std::string text, VersionInterval interval, std::optional<Version> preferred,
                                 std::optional<Latest> latest);
  /// The live eager constraint of this text and these parts, made when none is.
  static VersionConstraint interned(std::string text, Parts parts);
  const Parts& parts() const;
  /// The eager constraint of this one's text, shared by the lazy
  /// constraints of that text alive at once.
  VersionConstraint sharedParse() const;

  std::shared_ptr<const State> state_;
};

}  // namespace dirizada::version

template <>
struct std::hash<dirizada::version::VersionConstraint> {
  std::size_t operator()(const dirizada::version::VersionConstraint& constraint) const { return constraint.hash(); }
};
