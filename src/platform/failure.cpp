/*
 * Turns exceptions and their causes into text. linkOf reduces one exception to a type name and
 * message and hands back its cause; failureChain follows the causes outwards in, and reportOf
 * joins the links. The free functions take any exception, while the members of Failure start from
 * the object itself.
 */
#include "platform/failure.h"

namespace platform {
namespace {

// One exception as a report shows it; `cause` receives a Failure's cause.
FailureLink linkOf(std::exception_ptr error, std::exception_ptr& cause) {
  try {
    // Rethrowing is how the type behind the pointer is found. The pointer must not be null:
    // failureChain checks this, but describe and messageOf leave it to their callers.
    std::rethrow_exception(error);
  } catch (const Failure& failure) {
    cause = failure.cause();
    return {failure.typeName(), failure.message()};
  } catch (const std::exception& other) {
    return {"std::exception", std::string(other.what())};
  } catch (...) {
    return {"unknown exception", std::nullopt};
  }
}

std::string textOf(std::string_view typeName, const std::optional<std::string>& message) {
  return message ? std::string(typeName) + ": " + *message : std::string(typeName);
}

// The texts of the links, one line each.
std::string reportOf(const std::vector<FailureLink>& chain) {
  std::string report;
  for (const FailureLink& link : chain) {
    if (!report.empty()) report += "\nCaused by: ";
    report += textOf(link.typeName, link.message);
  }
  return report;
}

}  // namespace

// what_ is built from typeName_ and message_, so the class must declare it after both; members are
// initialised in declaration order.
Failure::Failure(std::string_view typeName, std::optional<std::string> message, std::exception_ptr cause)
    : typeName_(typeName), message_(std::move(message)), cause_(cause), what_(toString()) {}

std::string Failure::toString() const { return textOf(typeName_, message_); }

std::string Failure::fullReport() const {
  std::vector<FailureLink> chain = failureChain(cause_);
  // This object has no exception_ptr to itself, so its own link is put before those of its causes.
  chain.insert(chain.begin(), FailureLink{typeName_, message_});
  return reportOf(chain);
}

std::vector<FailureLink> failureChain(std::exception_ptr error) {
  std::vector<FailureLink> chain;
  // Only a Failure sets cause, so any other exception ends the chain. A null error gives an empty
  // chain, and fullReport then returns an empty string.
  while (error) {
    std::exception_ptr cause;
    chain.push_back(linkOf(error, cause));
    error = cause;
  }
  return chain;
}

std::string describe(std::exception_ptr error) {
  std::exception_ptr cause;
  FailureLink link = linkOf(error, cause);
  return textOf(link.typeName, link.message);
}

std::string fullReport(std::exception_ptr error) { return reportOf(failureChain(error)); }

std::optional<std::string> messageOf(std::exception_ptr error) {
  std::exception_ptr cause;
  return linkOf(error, cause).message;
}

}  // namespace platform
