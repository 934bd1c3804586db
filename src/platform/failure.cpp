#include "platform/failure.h"

namespace platform {

Failure::Failure(std::string_view typeName, std::optional<std::string> message, std::exception_ptr cause)
    : typeName_(typeName), message_(std::move(message)), cause_(cause), what_(toString()) {}

std::string Failure::toString() const { return message_ ? typeName_ + ": " + *message_ : typeName_; }

std::string Failure::fullReport() const {
  std::string report = toString();
  for (std::exception_ptr cause = cause_; cause;) {
    report += "\nCaused by: " + describe(cause);
    try {
      std::rethrow_exception(cause);
    } catch (const Failure& failure) {
      cause = failure.cause();
    } catch (...) {
      cause = nullptr;
    }
  }
  return report;
}

std::string describe(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const Failure& failure) {
    return failure.toString();
  } catch (const std::exception& other) {
    return std::string("std::exception: ") + other.what();
  } catch (...) {
    return "unknown exception";
  }
}

std::string fullReport(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const Failure& failure) {
    return failure.fullReport();
  } catch (...) {
    return describe(error);
  }
}

std::optional<std::string> messageOf(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const Failure& failure) {
    return failure.message();
  } catch (const std::exception& other) {
    return std::string(other.what());
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace platform
