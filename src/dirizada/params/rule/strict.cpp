/*
 * Checks a resolution for version conflicts among selected modules and turns a violation into a
 * failure, a warning or an attempt to resolve. enforce calls check first and consults the
 * RuleResolution only when a violation comes back. check takes the conflicts from graph::Conflict,
 * drops those a forced version accepts, and keeps those its matchers cover. Violations hold their
 * rule through shared_from_this, so a Strict has to be owned by a shared_ptr before check or
 * enforce is called on it.
 */
#include "dirizada/params/rule/strict.h"

#include "platform/text.h"

namespace dirizada::params::rule {

using util::Left;
using util::Right;

namespace {

std::string matchersText(const std::vector<util::ModuleMatcher>& matchers) {
  std::string text = "Set(";
  for (std::size_t index = 0; index < matchers.size(); ++index) {
    text += (index > 0 ? ", " : "") + matchers[index].toString();
  }
  return text + ")";
}

// As a set's hash: the sum of its members'.
std::uint32_t matchersHash(const std::vector<util::ModuleMatcher>& matchers) {
  // The sum is unsigned so that overflow wraps. It ignores order while operator== compares the
  // lists in order, which still gives equal rules equal hashes.
  std::uint32_t sum = 0;
  for (const auto& matcher : matchers) sum += static_cast<std::uint32_t>(matcher.hashCode());
  return sum;
}

// Builds the message of an EvictedDependencies, one conflict to a line, which UnsatisfiableRule
// later takes over as its own.
std::string evictedDetail(const std::vector<graph::Conflict::Conflicted>& evicted) {
  std::string detail = "Found evicted dependencies:\n";
  for (const auto& conflicted : evicted) detail += conflicted.repr() + "\n";
  return detail;
}

}  // namespace

std::string toString(RuleResolution resolution) {
  switch (resolution) {
    case RuleResolution::Fail:
      return "Fail";
    case RuleResolution::Warn:
      return "Warn";
    case RuleResolution::TryResolve:
      return "TryResolve";
  }
  return "";
}

Strict::Strict(std::vector<util::ModuleMatcher> include, std::vector<util::ModuleMatcher> exclude,
               bool includeByDefault, bool ignoreIfForcedVersion, bool semVer)
    : include_(std::move(include)),
      exclude_(std::move(exclude)),
      includeByDefault_(includeByDefault),
      ignoreIfForcedVersion_(ignoreIfForcedVersion),
      semVer_(semVer) {}

std::shared_ptr<const Strict::EvictedDependencies> Strict::check(const core::Resolution& resolution) const {
  // The exclusions are passed first here, the reverse of the order in this class's constructor and
  // text.
  const util::ModuleMatchers matchers{exclude_, include_, includeByDefault_};
  std::vector<graph::Conflict::Conflicted> kept;
  for (auto& conflicted : graph::Conflict::conflicted(resolution, false, semVer_)) {
    const graph::Conflict conflict = conflicted.conflict();
    if (ignoreIfForcedVersion_) {
      if (const auto forced = resolution.forceVersions0().find(conflict.module);
          forced != resolution.forceVersions0().end()) {
        const auto& constraint = forced->second;
        // The forced version accepts the retained one when its interval contains it and no
        // different version is preferred. With an interval holding both 1.2 and 1.3 and 1.2
        // preferred, a conflict retained at 1.2 is skipped and one at 1.3 goes on to the matchers.
        const bool accepts = constraint.interval().contains(conflict.version0) &&
                             (!constraint.preferred() || *constraint.preferred() == conflict.version0);
        if (accepts) continue;
      }
    }
    if (matchers.covers(conflict.module->organization().value(), conflict.module->name().value())) {
      // The conflict read above is a separate object, so moving the entry away does not disturb
      // it.
      kept.push_back(std::move(conflicted));
    }
  }
  // Null is how enforce learns that the rule holds, so an empty violation is never built.
  if (kept.empty()) return nullptr;
  return std::make_shared<const EvictedDependencies>(shared_from_this(), std::move(kept));
}

util::Either<Strict::Failure, core::Resolution> Strict::tryResolve(
    const core::Resolution& resolution, std::shared_ptr<const EvictedDependencies> violation) const {
  // No other resolution is searched for: the answer is always a failure carrying the resolution,
  // the rule and the violation. Under TryResolve, enforce therefore passes this failure on.
  return Left(Failure(std::make_shared<const UnsatisfiableRule>(resolution, shared_from_this(), std::move(violation))));
}

util::Either<Strict::Failure, Strict::Outcome> Strict::enforce(const core::Resolution& resolution,
                                                               RuleResolution ruleResolution) const {
  const std::shared_ptr<const EvictedDependencies> violation = check(resolution);
  // An empty optional says that the rule asks for no change, whereas a warning carries the
  // violation itself as the outcome.
  if (!violation) return Right(Outcome(std::optional<core::Resolution>()));
  switch (ruleResolution) {
    case RuleResolution::Fail:
      return Left(
          Failure(std::make_shared<const error::conflict::StrictRule>(resolution, shared_from_this(), violation)));
    case RuleResolution::Warn:
      return Right(Outcome(std::shared_ptr<const error::conflict::UnsatisfiedRule>(violation)));
    case RuleResolution::TryResolve: {
      const auto resolved = tryResolve(resolution, violation);
      if (resolved.isLeft()) return Left(resolved.left());
      return Right(Outcome(std::optional<core::Resolution>(resolved.right())));
    }
  }
  return Right(Outcome(std::optional<core::Resolution>()));
}

std::string Strict::toString() const {
  const auto flag = [](bool value) { return value ? std::string("true") : std::string("false"); };
  return "Strict(" + matchersText(include_) + ", " + matchersText(exclude_) + ", " + flag(includeByDefault_) + ", " +
         flag(ignoreIfForcedVersion_) + ", " + flag(semVer_) + ")";
}

std::int32_t Strict::hashCode() const {
  // These are the values Java's Boolean.hashCode gives for true and false.
  const auto flag = [](bool value) { return value ? 1231U : 1237U; };
  // The arithmetic stays unsigned because signed overflow is undefined in C++; only the finished
  // value is converted back.
  std::uint32_t hash = 17U + static_cast<std::uint32_t>(platform::javaHashCode("Strict"));
  for (const std::uint32_t field : {matchersHash(include_), matchersHash(exclude_), flag(includeByDefault_),
                                    flag(ignoreIfForcedVersion_), flag(semVer_)}) {
    hash = hash * 37U + field;
  }
  return static_cast<std::int32_t>(hash * 37U);
}

bool Strict::operator==(const Strict& other) const {
  return include_ == other.include_ && exclude_ == other.exclude_ && includeByDefault_ == other.includeByDefault_ &&
         ignoreIfForcedVersion_ == other.ignoreIfForcedVersion_ && semVer_ == other.semVer_;
}

// The base is initialized before the member, so the message is built from evicted before the list
// is moved into evicted_.
Strict::EvictedDependencies::EvictedDependencies(std::shared_ptr<const Strict> rule,
                                                 std::vector<graph::Conflict::Conflicted> evicted)
    : UnsatisfiedRule("dirizada.params.rule.Strict$EvictedDependencies", std::move(rule), evictedDetail(evicted)),
      evicted_(std::move(evicted)) {}

// The violation must not be null and must have a message. It is passed on by copy, since moving it
// in the same argument list could empty the pointer before its message is read.
Strict::UnsatisfiableRule::UnsatisfiableRule(core::Resolution resolution, std::shared_ptr<const Strict> rule,
                                             std::shared_ptr<const EvictedDependencies> conflict)
    : error::ResolutionError::UnsatisfiableRule("dirizada.params.rule.Strict$UnsatisfiableRule", std::move(resolution),
                                                rule, conflict, *conflict->message()) {}

}  // namespace dirizada::params::rule
