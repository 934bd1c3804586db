// What a request does with the driver's result: every reason the
// resolution is unusable reported together, then the rules in turn, then
// one last look at every rule that may fail the run.

#include "dirizada/failures.h"
#include "dirizada/resolve.h"

namespace dirizada {

namespace {

using Rules = std::vector<params::ResolutionParams::RulePair>;
using RulesOutcome = std::pair<core::Resolution, std::vector<Resolve::Violation>>;

}  // namespace

// Joins the module's repr and the version with a colon, so a repr of "a:b" and version "1.0" give
// "a:b:1.0". render() falls back to this when the resolution parameters carry no renderer.
Resolve::RenderModuleVersion Resolve::defaultRender() {
  return [](const core::Module& module, const std::string& version) { return module.repr() + ":" + version; };
}

Resolve::RenderModuleVersion Resolve::render() const {
  const auto& given = fields_.resolutionParams.fields().renderModuleVersion;
  return given ? RenderModuleVersion(*given) : defaultRender();
}

// Gathers problems instead of stopping at the first, in a fixed order: iteration limit, failed
// downloads, conflicts. The renderer is used only for the conflict error.
util::ValidationNel<Resolve::ErrorPtr, core::Resolution> Resolve::validate(const core::Resolution& resolution,
                                                                           const RenderModuleVersion& render) {
  using Result = util::ValidationNel<ErrorPtr, core::Resolution>;
  std::vector<ErrorPtr> errors;
  if (!resolution.isDone()) {
    errors.push_back(std::make_shared<const error::ResolutionError::MaximumIterationReached>(resolution));
  }
  // Each entry becomes an error of its own, so two modules that failed to download are reported as
  // two errors.
  for (const auto& [key, messages] : resolution.errors0()) {
    errors.push_back(std::make_shared<const error::ResolutionError::CantDownloadModule>(resolution, key.first,
                                                                                        key.second, messages));
  }
  if (!resolution.conflicts().empty()) {
    errors.push_back(std::make_shared<const error::ResolutionError::ConflictingDependencies>(
        resolution, resolution.conflicts(), render));
  }
  if (errors.empty()) return Result::success(resolution);
  // The early return above guarantees at least one error, which makes front() and begin() + 1
  // valid here.
  ErrorPtr first = errors.front();
  return Result::failures(std::move(first), {errors.begin() + 1, errors.end()});
}

// Turns the outcome of validate into a task. A task fails with a single exception, so the first
// error and the rest are combined into one before failing.
Resolve::ResolutionTask Resolve::validate0(const core::Resolution& resolution) const {
  const auto validated = validate(resolution, render());
  if (validated.isSuccess()) return ResolutionTask::point(resolution);
  const std::vector<ErrorPtr>& errors = validated.result().left();
  const ErrorPtr combined = error::ResolutionError::from(errors.front(), {errors.begin() + 1, errors.end()});
  return ResolutionTask::fail(failureOf(combined));
}

// Enforces the first rule, then recurses on the rest, ending with the final resolution and the
// recorded violations in rule order. A rule can fail the run, record a violation, leave the
// resolution alone or supply a repaired one.
util::Task<RulesOutcome> Resolve::recurseOnRules(const core::Resolution& resolution, Rules rules,
                                                 core::FetchFunction fetch) const {
  if (rules.empty()) return util::Task<RulesOutcome>::point({resolution, {}});
  const auto [rule, mode] = rules.front();
  Rules rest(rules.begin() + 1, rules.end());
  const auto enforced = rule->enforce(resolution, mode);
  if (enforced.isLeft()) return util::Task<RulesOutcome>::fail(failureOf(enforced.left()));
  const params::rule::Strict::Outcome& outcome = enforced.right();
  // The callbacks below hold this copy, so they do not depend on the lifetime of the current
  // object.
  const Resolve self = *this;
  // The resolution goes on unchanged and this violation is put before the later ones: if rules A
  // and B are both violated, B's call yields {B} and A's yields {A, B}. The violation is captured
  // by value because outcome refers into a local.
  if (const auto* violation = std::get_if<Violation>(&outcome)) {
    return recurseOnRules(resolution, std::move(rest), fetch).map([violation = *violation](const RulesOutcome& later) {
      RulesOutcome joined{later.first, {violation}};
      joined.second.insert(joined.second.end(), later.second.begin(), later.second.end());
      return joined;
    });
  }
  const auto& repaired = std::get<std::optional<core::Resolution>>(outcome);
  if (!repaired) return recurseOnRules(resolution, std::move(rest), std::move(fetch));
  // A repaired resolution is run again from an empty dependency set and must pass validate0 before
  // the remaining rules see it. Rules already handled are not in rest, so this loop does not
  // enforce them again on the new result.
  return run(repaired->withDependencySet(core::DependencySet::empty()), fetch)
      .flatMap([self](const core::Resolution& resolved) { return self.validate0(resolved); })
      .flatMap([self, rest, fetch](const core::Resolution& validated) {
        return self.recurseOnRules(validated, rest, fetch);
      });
}

// Warn rules are left out: their violations are warnings the rules loop
// has recorded, and must not fail a run that they did not fail.
Resolve::ResolutionTask Resolve::validateAllRules(const core::Resolution& resolution, const Rules& rules) {
  for (const auto& [rule, mode] : rules) {
    if (mode == params::rule::RuleResolution::Warn) continue;
    // The first violated rule ends the check with its violation as the failure, unlike validate,
    // which collects every error.
    if (const auto violation = rule->check(resolution)) {
      return ResolutionTask::fail(std::make_exception_ptr(*violation));
    }
  }
  return ResolutionTask::point(resolution);
}

}  // namespace dirizada
