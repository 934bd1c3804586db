#pragma once
// The one-line text of the failure an action raises, for comparing failure
// types and messages in tables of cases.

#include <string>

#include "platform/failure.h"

namespace testing_support {

/// "<type>: <message>" of the platform::Failure `action` raises, or "no failure".
template <class Action>
std::string failureText(Action&& action) {
  try {
    action();
  } catch (const platform::Failure& failure) {
    return failure.toString();
  }
  return "no failure";
}

}  // namespace testing_support
