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

    /// Agrees with equality; the resolution, whose own hash is its identity,
    /// is left out.
    std::int32_t hashCode() const;
    /// "Result(" + the resolution's and both lists' texts + ")".
    std::string toString() const;
    bool operator==(const Result& other) const;
  };

  /// Both requests on the cache, at their defaults.
  static Fetch apply(const cache::FileCache& cache);
  Fetch(Resolve resolve, Artifacts artifacts, std::optional<std::filesystem::path> fetchCacheOpt = std::nullopt)
      : resolve_(std::move(resolve)), artifacts_(std::move(artifacts)), fetchCacheOpt_(std::move(fetchCacheOpt)) {}

  const Resolve& resolve() const { return resolve_; }
  const Artifacts& artifacts() const { return artifacts_; }
  /// A directory for keeping fetch results; carried only, never set here.
  const std::optional<std::filesystem::path>& fetchCacheOpt() const { return fetchCacheOpt_; }
  Fetch withDependencies(std::vector<Resolve::DependencyPtr> dependencies) const;
  Fetch withRepositories(std::vector<Resolve::RepositoryPtr> repositories) const;
  Fetch withResolve(Resolve resolve) const { return Fetch(std::move(resolve), artifacts_, fetchCacheOpt_); }

  /// Resolves, then downloads the resolution's artifacts.
  util::Task<Result> ioResult() const;

  std::int32_t hashCode() const;
  /// "Fetch(" + the request's, the artifact request's and the fetch cache's texts + ")".
  std::string toString() const;
  bool operator==(const Fetch& other) const;

 private:
  Resolve resolve_;
  Artifacts artifacts_;
  std::optional<std::filesystem::path> fetchCacheOpt_;
};

}  // namespace dirizada
