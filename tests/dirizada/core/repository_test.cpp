/*
 * Checks how a repository turns a version constraint into a project, and how artifacts get their
 * default checksums and signature. An in-memory repository keeps its version listing apart from
 * its projects, so a listed version can fail to be found. Its call log shows whether a listing was
 * asked for and which lookups followed.
 */
#include "dirizada/core/repository.h"

#include <gtest/gtest.h>

#include <string>

#include "support/memory_repository.h"

namespace dirizada::core {
namespace {

using testing_support::MemoryRepository;
using testing_support::module;
using testing_support::pom;
using version::Version;
using version::VersionConstraint;

const platform::ExecutionContext& context() { return platform::ExecutionContext::global(); }

// A listing of 1.0, 1.5 and 2.0 (the release) where only `present` have projects.
std::shared_ptr<MemoryRepository> listed(std::vector<std::string> present) {
  // The listing stays the same whatever is present, so a version left out of the argument is
  // offered as a candidate and then fails its lookup.
  auto repository = std::make_shared<MemoryRepository>("memory");
  for (const auto& version : present) repository->add(pom("lib", version));
  Versions versions;
  versions.latest0 = Version("2.0");
  versions.release0 = Version("2.0");
  versions.available0 = {Version("1.0"), Version("1.5"), Version("2.0")};
  repository->setListing(module("lib"), versions);
  return repository;
}

Repository::Found::Result find(const std::shared_ptr<MemoryRepository>& repository,
                               const VersionConstraint& constraint) {
  // The lookup is a deferred computation and does nothing until it is run here; its result is
  // either a message (left) or the found project (right).
  return repository->findFromVersionConstraint(module("lib"), constraint, testing_support::noCacheFetch())
      .computation()
      .unsafeRun(context());
}

TEST(Repository, APreferredVersionIsLookedUpWithoutAListing) {
  const auto repository = listed({"1.5"});
  const auto found = find(repository, VersionConstraint::apply("1.5"));
  ASSERT_TRUE(found.isRight());
  EXPECT_EQ(found.right().project->version0().repr(), "1.5");
  EXPECT_EQ(repository->calls(), (std::vector<std::string>{"find0 org:lib:1.5"}));
}

TEST(Repository, ALatestSelectorTakesTheListingsLatestInsideTheInterval) {
  const auto repository = listed({"2.0"});
  EXPECT_TRUE(find(repository, VersionConstraint::apply("latest.integration")).isRight());
  repository->clearCalls();
  // The flags include 1.0 and exclude 2.0. The listing's latest, 2.0, is therefore outside, and
  // the lookup fails without falling back to 1.5, which lies inside; the log holds no project
  // lookup.
  const version::VersionInterval belowTwo{Version("1.0"), Version("2.0"), true, false};
  EXPECT_EQ(find(repository, VersionConstraint::from(belowTwo, std::nullopt, version::Latest::Integration)).left(),
            "No version for latest.integration available in [1.0,2.0)");
  EXPECT_EQ(repository->calls(), (std::vector<std::string>{"versions org:lib"}));
}

TEST(Repository, AnIntervalTriesItsCandidatesBestFirst) {
  // Candidates are tried as 2.0, 1.5, 1.0, so the one present is reached after two failures.
  EXPECT_EQ(find(listed({"1.0"}), VersionConstraint::apply("[1.0,3.0)")).right().project->version0().repr(), "1.0");
  // Every candidate failing gives one message per candidate, the last tried first.
  EXPECT_EQ(find(listed({}), VersionConstraint::apply("[1.0,3.0)")).left(),
            "org:lib:1.0 not found in memory\norg:lib:1.5 not found in memory\norg:lib:2.0 not found in memory");
  const auto repository = listed({"2.0"});
  // With no listed version inside the interval there is one message for the interval itself and no
  // project lookup. A failing listing, below, passes its own message on.
  EXPECT_EQ(find(repository, VersionConstraint::apply("[3.0,4.0)")).left(), "No version available in [3.0,4.0)");
  EXPECT_EQ(repository->calls(), (std::vector<std::string>{"versions org:lib"}));
  auto unlisted = std::make_shared<MemoryRepository>("memory");
  EXPECT_EQ(find(unlisted, VersionConstraint::apply("[1.0,2.0)")).left(), "no listing of org:lib in memory");
}

TEST(Repository, ArtifactsGetDefaultChecksumsAndASignature) {
  const util::Artifact artifact =
      util::Artifact::apply("https://repo/lib.jar").withChecksumUrls({{"SHA-1", "https://other"}, {"SHA-512", "x"}});
  // The defaults replace an existing SHA-1 entry, while SHA-512, for which there is no default,
  // keeps its value.
  const util::Artifact checked = Repository::ArtifactExtensions::withDefaultChecksums(artifact);
  EXPECT_EQ(checked.checksumUrls, (std::map<std::string, std::string>{{"MD5", "https://repo/lib.jar.md5"},
                                                                      {"SHA-1", "https://repo/lib.jar.sha1"},
                                                                      {"SHA-256", "https://repo/lib.jar.sha256"},
                                                                      {"SHA-512", "x"}}));
  // An existing sig entry is replaced. The new one takes the changing flag from its artifact, is
  // optional and gets default checksums of its own, but the artifact's checksums stay as they
  // were.
  const util::Artifact signed_ = Repository::ArtifactExtensions::withDefaultSignature(
      artifact.withExtra({{"sig", util::Artifact::apply("old")}}).withChanging(true));
  const util::Artifact& signature = signed_.extra.at("sig");
  EXPECT_EQ(signature.url, "https://repo/lib.jar.asc");
  EXPECT_TRUE(signature.optional);
  EXPECT_TRUE(signature.changing);
  EXPECT_EQ(signature.checksumUrls.at("SHA-256"), "https://repo/lib.jar.asc.sha256");
  EXPECT_EQ(signed_.checksumUrls, artifact.checksumUrls);
}

}  // namespace
}  // namespace dirizada::core
