#pragma once
// Exceptions shaped like the JVM's: a type name as the user sees it printed
// ("java.io.IOException"), an optional message and an optional cause.

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr std::string_view kIOException = "java.io.IOException";
inline constexpr std::string_view kUncheckedIOException = "java.io.UncheckedIOException";
inline constexpr std::string_view kRuntimeException = "java.lang.RuntimeException";
inline constexpr std::string_view kIllegalArgumentException = "java.lang.IllegalArgumentException";
inline constexpr std::string_view kIllegalStateException = "java.lang.IllegalStateException";
inline constexpr std::string_view kNumberFormatException = "java.lang.NumberFormatException";
inline constexpr std::string_view kException = "java.lang.Exception";
inline constexpr std::string_view kLinkageError = "java.lang.LinkageError";
inline constexpr std::string_view kAssertionError = "java.lang.AssertionError";

class Failure : public std::exception {
 public:
  Failure(std::string_view typeName, std::optional<std::string> message, std::exception_ptr cause = nullptr);

  const std::string& typeName() const { return typeName_; }
  /// The message, or none for a failure raised without one.
  const std::optional<std::string>& message() const { return message_; }
  std::exception_ptr cause() const { return cause_; }

  /// The type name, then ": " and the message when there is one.
  std::string toString() const;
  /// toString(), then one "Caused by: " line per cause, outermost first.
  std::string fullReport() const;
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  std::string typeName_;
  std::optional<std::string> message_;
  std::exception_ptr cause_;
  std::string what_;
};

/// Code or a native library that cannot be found, loaded, linked or
/// initialised. Sub-kinds differ only in their type name.
class LinkageFailure : public Failure {
 public:
  explicit LinkageFailure(std::optional<std::string> message, std::string_view typeName = kLinkageError,
                          std::exception_ptr cause = nullptr)
      : Failure(typeName, std::move(message), cause) {}
};

/// One exception of a chain as a report shows it: a Failure's type name and
/// message; "std::exception" and what() for another standard exception;
/// "unknown exception" and no message for anything else.
struct FailureLink {
  std::string typeName;
  std::optional<std::string> message;
};
/// The exception, then each of its causes, outermost first.
std::vector<FailureLink> failureChain(std::exception_ptr error);

/// The one-line form of any exception: a Failure's toString(), otherwise
/// "std::exception: " and what().
std::string describe(std::exception_ptr error);
/// The full report of any exception, its causes included.
std::string fullReport(std::exception_ptr error);
/// The message of any exception (a Failure's may be none).
std::optional<std::string> messageOf(std::exception_ptr error);

/// An input/output failure, typed "java.io.IOException" or one of its
/// subtypes; callers that treat I/O failures apart catch this class.
class IoFailure : public Failure {
 public:
  using Failure::Failure;
};

inline IoFailure ioFailure(std::string message, std::exception_ptr cause = nullptr) {
  return IoFailure(kIOException, std::move(message), cause);
}

}  // namespace platform
