#pragma once
// Strict: the rule that reports dependencies whose wanted version lost in
// conflict resolution, for the modules it covers; and what a violation
// leads to (fail, warn, or an attempt at a better resolution).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "dirizada/core/resolution.h"
#include "dirizada/graph/conflict.h"
#include "dirizada/params/rule/rule.h"
#include "dirizada/params/rule/unsatisfied_rule.h"
#include "dirizada/util/either.h"
#include "dirizada/util/module_matcher.h"

namespace dirizada::params::rule {

enum class RuleResolution { Fail, Warn, TryResolve };
/// "Fail", "Warn" or "TryResolve".
std::string toString(RuleResolution resolution);

class Strict final : public Rule, public std::enable_shared_from_this<Strict> {
 public:
  class EvictedDependencies;
  class UnsatisfiableRule;

  using Failure = std::shared_ptr<const error::ResolutionError>;
  /// A warning carrying the violation, or a replacement resolution (none: no change).
  using Outcome =
      std::variant<std::shared_ptr<const error::conflict::UnsatisfiedRule>, std::optional<core::Resolution>>;

  Strict(std::vector<util::ModuleMatcher> include, std::vector<util::ModuleMatcher> exclude, bool includeByDefault,
         bool ignoreIfForcedVersion, bool semVer);

  const std::vector<util::ModuleMatcher>& include() const { return include_; }
  const std::vector<util::ModuleMatcher>& exclude() const { return exclude_; }
  bool includeByDefault() const { return includeByDefault_; }
  /// A conflict on a forced module whose forced constraint accepts the
  /// retained version is not reported.
  bool ignoreIfForcedVersion() const { return ignoreIfForcedVersion_; }
  bool semVer() const { return semVer_; }

  /// The covered conflicts, none when there are none.
  std::shared_ptr<const EvictedDependencies> check(const core::Resolution& resolution) const;
  /// Always the failure: this rule cannot produce a better resolution.
  util::Either<Failure, core::Resolution> tryResolve(const core::Resolution& resolution,
                                                     std::shared_ptr<const EvictedDependencies> violation) const;
  util::Either<Failure, Outcome> enforce(const core::Resolution& resolution, RuleResolution ruleResolution) const;

  /// "Strict(Set(...), Set(...), true, false, false)".
  std::string toString() const override;
  std::int32_t hashCode() const;
  bool operator==(const Strict& other) const;

 private:
  std::vector<util::ModuleMatcher> include_;
  std::vector<util::ModuleMatcher> exclude_;
  bool includeByDefault_;
  bool ignoreIfForcedVersion_;
  bool semVer_;
};

/// "Found evicted dependencies:", then each conflict's report on a line.
class Strict::EvictedDependencies final : public error::conflict::UnsatisfiedRule {
 public:
  EvictedDependencies(std::shared_ptr<const Strict> rule, std::vector<graph::Conflict::Conflicted> evicted);
  const std::vector<graph::Conflict::Conflicted>& evicted() const { return evicted_; }

 private:
  std::vector<graph::Conflict::Conflicted> evicted_;
};

/// The violation's message, caused by the violation.
class Strict::UnsatisfiableRule final : public error::ResolutionError::UnsatisfiableRule {
 public:
  UnsatisfiableRule(core::Resolution resolution, std::shared_ptr<const Strict> rule,
                    std::shared_ptr<const EvictedDependencies> conflict);
};

}  // namespace dirizada::params::rule
