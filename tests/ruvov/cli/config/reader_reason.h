#pragma once
// The reason of a reader failure: its message up to the offset and dump.

#include <exception>
#include <string>

#include "platform/failure.h"

namespace testing_support {

inline std::string readerReason(std::exception_ptr error) {
  std::string message = platform::messageOf(error).value_or("");
  return message.substr(0, message.find(", offset:"));
}

inline std::string readerReason(const std::string& message) { return message.substr(0, message.find(", offset:")); }

}  // namespace testing_support
