/*
 * Turns a version constraint into a project lookup by one of three routes, tried in this order:
 * latest selector, preferred version, interval. The first and last need the version listing and
 * continue from it in callbacks, which own what they capture because they can run after the call
 * has returned. The artifact helpers at the end derive checksum and signature files from a file's
 * address.
 */
#include "dirizada/core/repository.h"

#include <vector>

namespace dirizada::core {

using util::Left;
using version::Version;
using version::VersionConstraint;

namespace {

// Tries the candidates from `index` on, one after the other; each failure's
// message goes in front of the earlier ones.
Repository::Found tryCandidates(std::shared_ptr<const Repository> repository, std::shared_ptr<const Module> module,
                                std::shared_ptr<const std::vector<Version>> candidates, std::size_t index,
                                std::string messages, Repository::CacheFetch fetch) {
  // With every candidate used up, the collected messages become the error. If the first fails with
  // "a" and the second with "b", the result is "b", a line break, then "a".
  if (index == candidates->size()) return Repository::Found::fromEither(Left(std::move(messages)));
  const Repository::Found attempt = repository->find0(module, (*candidates)[index], fetch);
  // The next lookup is made only inside the failure handler, so a candidate that is found ends the
  // chain.
  return attempt.leftFlatMap([repository, module, candidates, index, messages, fetch](const std::string& error) {
    return tryCandidates(repository, module, candidates, index + 1, messages.empty() ? error : error + "\n" + messages,
                         fetch);
  });
}

}  // namespace

Repository::Found Repository::findFromVersionConstraint(const std::shared_ptr<const Module>& module,
                                                        const VersionConstraint& constraint,
                                                        const CacheFetch& fetch) const {
  // The callbacks hold this handle to keep the repository alive. It requires the repository to be
  // owned by a shared_ptr already; otherwise `shared_from_this` throws.
  std::shared_ptr<const Repository> self = shared_from_this();
  if (const auto& latest = constraint.latest()) {
    return versions(module, fetch).flatMap([self, module, constraint, fetch, kind = *latest](const auto& listing) {
      const std::optional<Version> candidate = listing.first.latest(kind);
      // Only the listing's single latest is considered: if that is 2.0 and the interval ends at
      // 1.9, the lookup fails without trying an older version.
      if (candidate && constraint.interval().contains(*candidate)) return self->find0(module, *candidate, fetch);
      return Found::fromEither(
          Left("No version for " + kind.asString() + " available in " + constraint.interval().repr()));
    });
  }
  // Reached only without a latest selector; the interval is not consulted for a preferred version.
  if (const auto& preferred = constraint.preferred()) return find0(module, *preferred, fetch);
  return versions(module, fetch).flatMap([self, module, constraint, fetch](const auto& listing) {
    // The candidates are collected into a shared vector because the retries outlive this callback,
    // and each step can then pass the handle on without copying the list.
    auto candidates = std::make_shared<std::vector<Version>>();
    Versions::Candidates stream = listing.first.candidatesInInterval(constraint.interval());
    while (auto next = stream.next()) candidates->push_back(std::move(*next));
    if (candidates->empty()) {
      return Found::fromEither(Left("No version available in " + constraint.interval().repr()));
    }
    return tryCandidates(self, module, std::move(candidates), 0, "", fetch);
  });
}

// Every artifact of a lookup comes this way: each is changed in place, not
// copied field by field.
util::Artifact Repository::ArtifactExtensions::withDefaultChecksums(util::Artifact artifact) {
  artifact.checksumUrls.insert_or_assign("MD5", artifact.url + ".md5");
  artifact.checksumUrls.insert_or_assign("SHA-1", artifact.url + ".sha1");
  artifact.checksumUrls.insert_or_assign("SHA-256", artifact.url + ".sha256");
  return artifact;
}

// The signature takes over the file's changing flag and authentication. Its checksums build on its
// own address, so "lib.jar" leads to "lib.jar.asc" and "lib.jar.asc.md5". The file's own checksums
// are not touched here.
util::Artifact Repository::ArtifactExtensions::withDefaultSignature(util::Artifact artifact) {
  util::Artifact signature = util::Artifact::apply(artifact.url + ".asc");
  signature.changing = artifact.changing;
  signature.optional = true;
  signature.authentication = artifact.authentication;
  artifact.extra.insert_or_assign("sig", withDefaultChecksums(std::move(signature)));
  return artifact;
}

}  // namespace dirizada::core
