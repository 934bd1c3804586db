// Equality, hash and text form of the front end's requests (Resolve,
// Artifacts, Fetch) and of their results. Hooks count by identity. A field
// whose own hash would disagree with its equality (a resolution hashes by
// identity; the cache, repositories and mirrors have no hash of their own)
// counts by what equal values share: a location, a number, a presence.
// Every text form leaves the masking of secrets to the fields' own texts.

#include <string>
#include <vector>

#include "dirizada/artifacts.h"
#include "dirizada/core/record_equality.h"
#include "dirizada/fetch.h"
#include "dirizada/resolve.h"
#include "dirizada/util/record_hash.h"
#include "platform/record_text.h"

namespace dirizada {
namespace {

using params::Mirror;
using util::RecordHash;

// Compares position by position, so the same elements in another order are not equal. The
// pointed-to objects are compared, not the addresses, which lets separately built but equal ones
// match; no pointer may be null.
template <class T, class Same>
bool sameEach(const std::vector<std::shared_ptr<const T>>& a, const std::vector<std::shared_ptr<const T>>& b,
              Same same) {
  // Must come first, because the loop uses the length of the first list to index both.
  if (a.size() != b.size()) return false;
  for (std::size_t index = 0; index < a.size(); ++index) {
    if (!same(*a[index], *b[index])) return false;
  }
  return true;
}

// Narrows a size for hashing. A size too large for the type loses its upper bits, but equal sizes
// still give equal numbers, which is all the hash needs.
std::int32_t countOf(std::size_t size) { return static_cast<std::int32_t>(size); }

// Mixes the hooks' identities in order, so swapping two hooks normally changes the hash. An empty
// list gives 1; identities 5 and 7 give 1 * 31 + 5 = 36, then 36 * 31 + 7 = 1123. The sum is
// unsigned because it is expected to overflow, which wraps there but is undefined for signed
// numbers.
template <class Hook>
std::int32_t hooksHash(const std::vector<Hook>& hooks) {
  std::uint32_t hash = 1;
  for (const Hook& hook : hooks) hash = hash * 31u + static_cast<std::uint32_t>(util::identityHash(hook));
  return static_cast<std::int32_t>(hash);
}

// A function has no text of its own, so each hook prints as the same placeholder: the text tells
// how many hooks there are, not which.
template <class Hook>
std::string hooksText(const std::vector<Hook>& hooks) {
  return platform::textOf(std::vector<std::string>(hooks.size(), "<function1>"));
}

// The one effect instance the requests hold, as the cache prints it too.
constexpr const char* kSyncText = "Task";

// The two artifact lists of both results.
bool sameArtifacts(const std::vector<Artifacts::Result::Detailed>& detailedA,
                   const std::vector<std::pair<util::Artifact, Artifacts::OptionalFile>>& extraA,
                   const std::vector<Artifacts::Result::Detailed>& detailedB,
                   const std::vector<std::pair<util::Artifact, Artifacts::OptionalFile>>& extraB) {
  return core::sameValue(detailedA, detailedB) && core::sameValue(extraA, extraB);
}

}  // namespace

// ---- Resolve

std::int32_t Resolve::hashCode() const {
  // Equal requests must feed equal values here, so nothing may enter that operator== does not
  // compare. Repositories, mirror files and mirrors enter as counts and the initial resolution as
  // a presence flag: two requests that differ only in which single repository they name both add
  // 1, hash alike, and are told apart by equality. A new field has to be considered here, in the
  // text and in the equality.
  const Fields& f = fields_;
  return RecordHash("Resolve")
      .text(f.cache.location.string())
      .add(f.dependencies)
      .field(countOf(f.repositories.size()))
      .field(countOf(f.mirrorConfFiles.size()))
      .field(countOf(f.mirrors.size()))
      .add(f.resolutionParams)
      .field(util::identityHash(f.throughOpt))
      .field(util::identityHash(f.transformFetcherOpt))
      .flag(f.initialResolution.has_value())
      .add(f.confFiles)
      .flag(f.preferConfFileDefaultRepositories)
      .field(util::identityHash(f.mapDependenciesOpt))
      .add(f.bomDependencies)
      .add(f.bomModuleVersions)
      .add(f.boms)
      .add(f.gradleModuleSupport)
      .result();
}

std::string Resolve::toString() const {
  const Fields& f = fields_;
  // The values are listed by position without names, so their order is part of the format. The
  // closing effect text is a constant, not a field, and so has no counterpart in the hash or the
  // equality.
  return platform::recordText(
      "Resolve", {f.cache.toString(), platform::textOf(f.dependencies), platform::textOf(f.repositories),
                  platform::textOf(f.mirrorConfFiles), platform::textOf(f.mirrors), f.resolutionParams.toString(),
                  platform::functionText(f.throughOpt), platform::functionText(f.transformFetcherOpt),
                  platform::textOf(f.initialResolution), platform::textOf(f.confFiles),
                  platform::textOf(f.preferConfFileDefaultRepositories), platform::functionText(f.mapDependenciesOpt),
                  platform::textOf(f.bomDependencies), platform::textOf(f.bomModuleVersions), platform::textOf(f.boms),
                  platform::textOf(f.gradleModuleSupport), kSyncText});
}

bool Resolve::operator==(const Resolve& other) const {
  // Comparing a request with itself skips the walks through its lists.
  if (this == &other) return true;
  const Fields& a = fields_;
  const Fields& b = other.fields_;
  // Repositories and mirrors are held by pointer, where a plain == on the lists would compare
  // addresses; sameEach with Mirror's own comparisons looks at the objects instead. The hooks are
  // meant to match only when they are the same hook, in line with the identity hash above.
  return a.cache == b.cache && core::sameValue(a.dependencies, b.dependencies) &&
         sameEach(a.repositories, b.repositories, Mirror::sameRepository) && a.mirrorConfFiles == b.mirrorConfFiles &&
         sameEach(a.mirrors, b.mirrors, Mirror::sameMirror) && a.resolutionParams == b.resolutionParams &&
         a.throughOpt == b.throughOpt && a.transformFetcherOpt == b.transformFetcherOpt &&
         a.initialResolution == b.initialResolution && a.confFiles == b.confFiles &&
         a.preferConfFileDefaultRepositories == b.preferConfFileDefaultRepositories &&
         a.mapDependenciesOpt == b.mapDependenciesOpt && core::sameValue(a.bomDependencies, b.bomDependencies) &&
         core::sameValue(a.bomModuleVersions, b.bomModuleVersions) && a.boms == b.boms &&
         a.gradleModuleSupport == b.gradleModuleSupport;
}

// ---- Artifacts

std::int32_t Artifacts::hashCode() const {
  // Resolutions and other caches count only by number, since they have no hash that agrees with
  // their equality; requests with one differing resolution each therefore collide. The four hook
  // lists are hashed separately, so moving a hook from one list to another normally changes the
  // result.
  const Fields& f = fields_;
  return RecordHash("Artifacts")
      .text(f.cache.location.string())
      .field(countOf(f.resolutions.size()))
      .add(f.classifiers)
      .add(f.mainArtifactsOpt)
      .add(f.artifactTypesOpt)
      .field(countOf(f.otherCaches.size()))
      .field(hooksHash(f.extraArtifactsSeq))
      .flag(f.classpathOrder)
      .field(hooksHash(f.transformArtifacts))
      .field(hooksHash(f.transformArtifacts0))
      .field(hooksHash(f.extraArtifactsSeq0))
      .add(f.attributes)
      .result();
}

std::string Artifacts::toString() const {
  const Fields& f = fields_;
  // The four hook lists appear as placeholders, so requests with different hooks can print the
  // same text; the text cannot stand in for equality.
  return platform::recordText(
      "Artifacts",
      {f.cache.toString(), platform::textOf(f.resolutions), platform::textOf(f.classifiers),
       platform::textOf(f.mainArtifactsOpt), platform::textOf(f.artifactTypesOpt), platform::textOf(f.otherCaches),
       hooksText(f.extraArtifactsSeq), platform::textOf(f.classpathOrder), hooksText(f.transformArtifacts),
       hooksText(f.transformArtifacts0), hooksText(f.extraArtifactsSeq0), platform::textOf(f.attributes), kSyncText});
}

bool Artifacts::operator==(const Artifacts& other) const {
  if (this == &other) return true;
  const Fields& a = fields_;
  const Fields& b = other.fields_;
  // The resolutions and other caches, which the hash reduces to counts, are compared in full here.
  // The hook lists must agree in length, order and hook.
  return a.cache == b.cache && a.resolutions == b.resolutions && a.classifiers == b.classifiers &&
         a.mainArtifactsOpt == b.mainArtifactsOpt && a.artifactTypesOpt == b.artifactTypesOpt &&
         a.otherCaches == b.otherCaches && a.extraArtifactsSeq == b.extraArtifactsSeq &&
         a.classpathOrder == b.classpathOrder && a.transformArtifacts == b.transformArtifacts &&
         a.transformArtifacts0 == b.transformArtifacts0 && a.extraArtifactsSeq0 == b.extraArtifactsSeq0 &&
         a.attributes == b.attributes;
}

std::int32_t Artifacts::Result::hashCode() const {
  // Covers the same two lists that the equality compares, so equal results hash alike.
  return RecordHash("Result").add(fullDetailedArtifacts0).add(fullExtraArtifacts).result();
}

std::string Artifacts::Result::toString() const {
  return platform::recordText("Result",
                              {platform::textOf(fullDetailedArtifacts0), platform::textOf(fullExtraArtifacts)});
}

bool Artifacts::Result::operator==(const Result& other) const {
  return sameArtifacts(fullDetailedArtifacts0, fullExtraArtifacts, other.fullDetailedArtifacts0,
                       other.fullExtraArtifacts);
}

// ---- Fetch

std::int32_t Fetch::hashCode() const {
  // Uses the same three parts as operator== below; a part added to one must be added to the other.
  return RecordHash("Fetch").add(resolve_).add(artifacts_).add(fetchCacheOpt_).result();
}

std::string Fetch::toString() const {
  // The texts of both requests are nested whole, so whatever they print or mask carries over to
  // this text.
  return platform::recordText("Fetch", {resolve_.toString(), artifacts_.toString(), platform::textOf(fetchCacheOpt_)});
}

bool Fetch::operator==(const Fetch& other) const {
  // No check for self-comparison is needed: the first two comparisons have their own, which leaves
  // only the optional path to compare.
  return resolve_ == other.resolve_ && artifacts_ == other.artifacts_ && fetchCacheOpt_ == other.fetchCacheOpt_;
}

std::int32_t Fetch::Result::hashCode() const {
  // Results with the same lists but different resolutions hash alike on purpose, and operator==
  // then separates them. Hashing the resolution by its identity could give two equal results
  // different hashes.
  return RecordHash("Result").add(fullDetailedArtifacts).add(fullExtraArtifacts).result();
}

std::string Fetch::Result::toString() const {
  // Unlike the hash, the text includes the resolution, so results that share a hash can still
  // print differently.
  return platform::recordText(
      "Result", {resolution.toString(), platform::textOf(fullDetailedArtifacts), platform::textOf(fullExtraArtifacts)});
}

bool Fetch::Result::operator==(const Result& other) const {
  // The resolution is compared first, and the lists are walked only if it matches.
  return resolution == other.resolution && sameArtifacts(fullDetailedArtifacts, fullExtraArtifacts,
                                                         other.fullDetailedArtifacts, other.fullExtraArtifacts);
}

}  // namespace dirizada
