#pragma once
// Fetch: resolution and artifact download as one request. The resolution
// request runs first; only a finished, validated resolution has its
// artifacts selected and downloaded.

#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "dirizada/artifacts.h"
#include "dirizada/resolve.h"

namespace dirizada {

class Fetch {
 public:
  class Result {
   public:
    core::Resolution resolution;
    std::vector<Artifacts::Result::Detailed> fullDetailedArtifacts;
    std::vector<std::pair<util::Artifact, Artifacts::OptionalFile>> fullExtraArtifacts;

    /// The (artifact, file) pairs of both lists, each once.
    Artifacts::Fetched fullArtifacts() const;
    std::vector<std::pair<util::Artifact, std::filesystem::path>> artifacts() const;
    /// The files of `artifacts`, each once.
    std::vector<std::filesystem::path> files() const;
  };

  /// Both requests on the cache, at their defaults.
  static Fetch apply(const cache::FileCache& cache);
  Fetch(Resolve resolve, Artifacts artifacts) : resolve_(std::move(resolve)), artifacts_(std::move(artifacts)) {}

  const Resolve& resolve() const { return resolve_; }
  const Artifacts& artifacts() const { return artifacts_; }
  Fetch withDependencies(std::vector<Resolve::DependencyPtr> dependencies) const;
  Fetch withRepositories(std::vector<Resolve::RepositoryPtr> repositories) const;
  Fetch withResolve(Resolve resolve) const { return Fetch(std::move(resolve), artifacts_); }

  /// Resolves, then downloads the resolution's artifacts.
  util::Task<Result> ioResult() const;

 private:
  Resolve resolve_;
  Artifacts artifacts_;
};

}  // namespace dirizada
