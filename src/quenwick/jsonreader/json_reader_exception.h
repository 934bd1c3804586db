#pragma once
// The one error kind of malformed JSON input. Its message names the fault,
// the byte offset in hexadecimal and a hex dump of the input around it; it
// carries no cause.

#include <string>
#include <string_view>

#include "platform/failure.h"

namespace quenwick::jsonreader {

inline constexpr std::string_view kJsonReaderException = "com.github.quenwick.jsonreader.core.JsonReaderException";

class JsonReaderException : public platform::Failure {
 public:
  explicit JsonReaderException(std::string message) : platform::Failure(kJsonReaderException, std::move(message)) {}
};

}  // namespace quenwick::jsonreader
