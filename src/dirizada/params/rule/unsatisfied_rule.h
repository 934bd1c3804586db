#pragma once
// A rule's violation, and the resolution errors a violation becomes. They
// sit with the rules they name, in the namespace of every resolution error.

#include <memory>
#include <string>
#include <string_view>

#include "dirizada/error/resolution_error.h"
#include "dirizada/params/rule/rule.h"
#include "platform/failure.h"

namespace dirizada::error {

namespace conflict {

/// "Unsatisfied rule <rule>: <detail>".
class UnsatisfiedRule : public platform::Failure {
 public:
  const std::shared_ptr<const params::rule::Rule>& rule() const { return rule_; }

 protected:
  UnsatisfiedRule(std::string_view typeName, std::shared_ptr<const params::rule::Rule> rule, const std::string& detail)
      : Failure(typeName, "Unsatisfied rule " + rule->toString() + ": " + detail), rule_(std::move(rule)) {}

 private:
  std::shared_ptr<const params::rule::Rule> rule_;
};

}  // namespace conflict

/// A violated rule failing the resolution; caused by the violation.
class ResolutionError::UnsatisfiableRule : public ResolutionError::Simple {
 public:
  const std::shared_ptr<const params::rule::Rule>& rule() const { return rule_; }
  const std::shared_ptr<const conflict::UnsatisfiedRule>& conflict() const { return conflict_; }

 protected:
  UnsatisfiableRule(std::string_view typeName, core::Resolution resolution,
                    std::shared_ptr<const params::rule::Rule> rule,
                    std::shared_ptr<const conflict::UnsatisfiedRule> conflict, std::string message)
      : Simple(typeName, std::move(resolution), std::move(message),
               std::make_exception_ptr(static_cast<const platform::Failure&>(*conflict))),
        rule_(std::move(rule)),
        conflict_(std::move(conflict)) {}

 private:
  std::shared_ptr<const params::rule::Rule> rule_;
  std::shared_ptr<const conflict::UnsatisfiedRule> conflict_;
};

namespace conflict {

/// "Rule <rule> not satisfied: <violation's text>".
class StrictRule final : public ResolutionError::UnsatisfiableRule {
 public:
  StrictRule(core::Resolution resolution, std::shared_ptr<const params::rule::Rule> rule,
             std::shared_ptr<const UnsatisfiedRule> conflict)
      : UnsatisfiableRule("dirizada.error.conflict.StrictRule", std::move(resolution), rule, conflict,
                          "Rule " + rule->toString() + " not satisfied: " + conflict->toString()) {}
};

}  // namespace conflict

}  // namespace dirizada::error
