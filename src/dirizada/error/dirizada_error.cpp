/*
 * Builds the failure for artifacts that could not be fetched: its helpers derive the message and
 * the cause from the list of failures, and the constructor stores that list only after both have
 * read it.
 */
#include "dirizada/error/dirizada_error.h"

namespace dirizada::error {

namespace {

std::string downloadingMessage(const std::vector<FetchError::DownloadingArtifacts::Failed>& errors) {
  std::string message = "Error fetching artifacts:\n";
  for (const auto& [artifact, error] : errors) message += artifact.url + ": " + error->description() + "\n";
  return message;
}

std::exception_ptr firstCause(const std::vector<FetchError::DownloadingArtifacts::Failed>& errors) {
  // An empty list yields no cause, which also keeps front() from being called on it.
  if (errors.empty()) return nullptr;
  // The cast makes the cause a copy typed as plain Failure, so a handler for a more specific error
  // type does not match it.
  return std::make_exception_ptr(static_cast<const platform::Failure&>(*errors.front().second));
}

}  // namespace

FetchError::DownloadingArtifacts::DownloadingArtifacts(std::vector<Failed> errors)
    : FetchError("dirizada.error.FetchError$DownloadingArtifacts", downloadingMessage(errors), firstCause(errors)),
      errors_(std::move(errors)) {}

}  // namespace dirizada::error
