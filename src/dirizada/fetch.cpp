/*
 * Chains resolving and downloading into one task, derives changed requests as new values that keep
 * the other settings, and answers questions about the result by way of Artifacts::Result.
 */
#include "dirizada/fetch.h"

#include <unordered_set>

namespace dirizada {

Fetch Fetch::apply(const cache::FileCache& cache) { return Fetch(Resolve::apply(cache), Artifacts::apply(cache)); }

Fetch Fetch::withDependencies(std::vector<Resolve::DependencyPtr> dependencies) const {
  return Fetch(resolve_.withDependencies(std::move(dependencies)), artifacts_, fetchCacheOpt_);
}

Fetch Fetch::withRepositories(std::vector<Resolve::RepositoryPtr> repositories) const {
  return Fetch(resolve_.withRepositories(std::move(repositories)), artifacts_, fetchCacheOpt_);
}

util::Task<Fetch::Result> Fetch::ioResult() const {
  // The continuation holds its own copy of the artifact request, so it does not depend on this
  // Fetch still existing when the task runs.
  const Artifacts artifacts = artifacts_;
  return resolve_.io().flatMap([artifacts](const core::Resolution& resolution) {
    // The resolution is captured by value because it is needed again after the download, when the
    // reference passed in may no longer be valid.
    return artifacts.withResolutions({resolution}).ioResult().map([resolution](const Artifacts::Result& result) {
      return Result{resolution, result.fullDetailedArtifacts0, result.fullExtraArtifacts};
    });
  });
}

Artifacts::Fetched Fetch::Result::fullArtifacts() const {
  // Rebuilding an Artifacts::Result from the two lists applies the same selection and duplicate
  // rules as a plain artifact request.
  return Artifacts::Result{fullDetailedArtifacts, fullExtraArtifacts}.fullArtifacts();
}

std::vector<std::pair<util::Artifact, std::filesystem::path>> Fetch::Result::artifacts() const {
  return Artifacts::Result{fullDetailedArtifacts, fullExtraArtifacts}.artifacts();
}

std::vector<std::filesystem::path> Fetch::Result::files() const {
  std::vector<std::filesystem::path> files;
  // Different artifacts can share one file. Paths are compared as text and the first occurrence
  // sets the order: files x, y, x give x, y.
  std::unordered_set<std::string> seen;
  for (const auto& [artifact, file] : artifacts()) {
    if (seen.insert(file.string()).second) files.push_back(file);
  }
  return files;
}

}  // namespace dirizada
