#pragma once
// One call of the resolver module's interface, as the module runs it: the
// launcher's process state is adopted first (the module carries its own copy
// of the platform layer, whose stores would otherwise know nothing of the
// launcher's), the call's code runs, and whatever it throws becomes a
// failure value. Nothing escapes, not even std::bad_alloc.

#include <exception>
#include <utility>

#include "brod/resolver_interface/module_interface.h"

namespace brod::resolver_module {

/// Seeds this copy's property store, working directory, executable path and
/// environment from the launcher's.
void adoptProcessState(const resolver_interface::ProcessState& state);
/// What the property store holds now that differs from `state`'s.
resolver_interface::PropertyChanges propertyChanges(const resolver_interface::ProcessState& state);
/// The report of an exception as a value. When even that runs out of memory,
/// a failure reading "std::exception: std::bad_alloc", built without
/// allocating.
resolver_interface::FailureValue failureValueOf(std::exception_ptr error) noexcept;

/// Runs `body` (returning a T) as one call of the interface.
template <class T, class Body>
resolver_interface::Outcome<T> runCall(const resolver_interface::ProcessState& state, Body&& body) noexcept {
  resolver_interface::Outcome<T> outcome;
  try {
    adoptProcessState(state);
    try {
      outcome.result = std::forward<Body>(body)();
    } catch (...) {
      outcome.result = failureValueOf(std::current_exception());
    }
    outcome.changes = propertyChanges(state);
  } catch (...) {
    outcome.result = failureValueOf(std::current_exception());
  }
  return outcome;
}

}  // namespace brod::resolver_module
