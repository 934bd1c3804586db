#pragma once
// The one-line text, or the type, of the failure an action raises, for
// comparing failure types and messages in tables of cases.

#include <optional>
#include <string>

#include "platform/failure.h"

namespace testing_support {

/// The platform::Failure `action` raises, or none.
template <class Action>
std::optional<platform::Failure> failureOf(Action&& action) {
  try {
    action();
  } catch (const platform::Failure& failure) {
    return failure;
  }
  return std::nullopt;
}

/// "<type>: <message>" of the platform::Failure `action` raises, or "no failure".
template <class Action>
std::string failureText(Action&& action) {
  const std::optional<platform::Failure> failure = failureOf(action);
  return failure ? failure->toString() : "no failure";
}

/// The type name of the platform::Failure `action` raises, or "no failure".
template <class Action>
std::string failureType(Action&& action) {
  const std::optional<platform::Failure> failure = failureOf(action);
  return failure ? failure->typeName() : "no failure";
}

}  // namespace testing_support
