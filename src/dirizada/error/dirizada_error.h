#pragma once
// The root of the resolver's errors, and the failure of fetching artifacts.
// Each error is a Failure whose type name is the qualified name users read
// ("dirizada.error.FetchError$DownloadingArtifacts: ...") and whose message
// is complete from construction on.

#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dirizada/cache/artifact_error.h"
#include "dirizada/util/artifact.h"
#include "platform/failure.h"

namespace dirizada::error {

class DirizadaError : public platform::Failure {
 protected:
  DirizadaError(std::string_view typeName, std::string message, std::exception_ptr cause = nullptr)
      : Failure(typeName, std::move(message), std::move(cause)) {}
};

class FetchError : public DirizadaError {
 public:
  class DownloadingArtifacts;

 protected:
  using DirizadaError::DirizadaError;
};

/// One line per failed artifact: its URL and its error; caused by the first.
class FetchError::DownloadingArtifacts final : public FetchError {
 public:
  using Failed = std::pair<util::Artifact, cache::ArtifactErrorPtr>;

  explicit DownloadingArtifacts(std::vector<Failed> errors);
  const std::vector<Failed>& errors() const { return errors_; }

 private:
  std::vector<Failed> errors_;
};

}  // namespace dirizada::error
