/*
 * Holds a stage's outcome in shared immutable storage and chains further steps onto successes.
 */
#include "flagwise/result.h"

#include <memory>

namespace flagwise {

Result::Result(Case value) : value_(std::make_shared<const Case>(std::move(value))) {}

Result Result::flatMap(const std::function<Result(const std::any&)>& f) const {
  if (const Success* success = as<Success>()) return f(success->value);
  // Copying the result shares the stored case, so the failure itself is not duplicated.
  return *this;
}

ParamResult ParamResult::map(const std::function<std::any(const std::any&)>& f) const {
  if (const Success* s = success()) return Success{f(s->value)};
  return *this;
}

}  // namespace flagwise
