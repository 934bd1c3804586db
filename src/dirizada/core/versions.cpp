/*
 * Answers which versions of a listing fit a kind or an interval by building lazy candidate
 * streams. Each query picks the leading versions from the metadata's latest and release fields and
 * passes a filter for the rest. The stream hands out the leading ones first, then filters, sorts
 * and deduplicates the available list once and consumes it from the highest down. The with-methods
 * change a copy and leave the listing they are called on as it was.
 */
#include "dirizada/core/versions.h"

#include <string_view>
#include <unordered_set>
#include <utility>

#include "dirizada/util/record_hash.h"
#include "dirizada/version/stable_sort.h"
#include "platform/record_text.h"
#include "platform/text.h"
#include "platform/unicode.h"

namespace dirizada::core {

using util::RecordHash;

using version::Version;

namespace {

bool endsWithSnapshot(const Version& version) {
  constexpr std::string_view kSuffix = "SNAPSHOT";
  const std::string& text = version.repr();
  return text.size() >= kSuffix.size() && text.compare(text.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0;
}

bool nonEmpty(const Version& version) { return !version.repr().empty(); }

}  // namespace

Versions::Candidates::Candidates(std::vector<Version> leading, const std::vector<Version>& available, Filter filter)
    : leading_(std::move(leading)), available_(&available), filter_(std::move(filter)) {}

// Leading versions are copied out, not moved, because buildTail() still needs their texts to keep
// them out of the tail. The tail is built at most once; an empty one is kept too, so further calls
// go on returning none.
std::optional<Version> Versions::Candidates::next() {
  if (leadingPosition_ < leading_.size()) return leading_[leadingPosition_++];
  if (!tail_) buildTail();
  if (tail_->empty()) return std::nullopt;
  Version best = std::move(tail_->back());
  tail_->pop_back();
  return best;
}

// Filters first and sorts after, so only versions that can still be yielded
// are sorted. Versions that compare as equal keep their listing order, so the
// one listed later comes out first.
void Versions::Candidates::buildTail() {
  // These views point into the texts held by `leading_`, which must stay unchanged while the set
  // is in use.
  std::unordered_set<std::string_view> leadingTexts;
  for (const Version& version : leading_) leadingTexts.insert(version.repr());
  std::vector<Version> kept;
  for (const Version& version : *available_) {
    if (filter_(version) && !leadingTexts.contains(version.repr())) kept.push_back(version);
  }
  // Ascending order lets next() pop the best from the back cheaply: 1.0, 1.2, 1.1 becomes 1.0,
  // 1.1, 1.2 and yields 1.2 first.
  version::stableMergeSort(kept, [](const Version& a, const Version& b) { return a.compare(b); });
  std::vector<Version> distinct;
  distinct.reserve(kept.size());
  // Owns its strings, since the versions are moved on into `distinct` while the set is still being
  // consulted. Only identical texts count as duplicates; versions that merely compare as equal all
  // stay.
  std::unordered_set<std::string> seen;
  for (Version& version : kept) {
    if (seen.insert(version.repr()).second) distinct.push_back(std::move(version));
  }
  tail_ = std::move(distinct);
}

const Versions& Versions::empty() {
  static const Versions instance{};
  return instance;
}

bool Versions::isStable(const Version& version) {
  if (endsWithSnapshot(version)) return false;
  std::size_t pieceLength = 0;
  for (char16_t unit : platform::toUtf16(version.repr())) {
    if (platform::isLetter(unit)) return false;
    if (unit == u'.' || unit == u'-') {
      // The count covers one piece and restarts at each separator: "1.0.12345" passes with a
      // longest piece of five, while "1.20230101" fails at the sixth digit of its second piece.
      pieceLength = 0;
    } else if (++pieceLength >= 6) {
      return false;
    }
  }
  return true;
}

Versions::Candidates Versions::candidates(version::Latest kind) const {
  if (kind == version::Latest::Integration) return latestIntegrationCandidates();
  if (kind == version::Latest::Release) return latestReleaseCandidates();
  return latestStableCandidates();
}

Versions::Candidates Versions::latestIntegrationCandidates() const {
  std::vector<Version> leading;
  // For this kind the latest version precedes the release; the other two kinds try the release
  // first. An empty text means the metadata named none, so it is skipped.
  if (nonEmpty(latest0)) leading.push_back(latest0);
  if (nonEmpty(release0)) leading.push_back(release0);
  return {std::move(leading), available0, [](const Version&) { return true; }};
}

// The release version is taken as the metadata names it, suffix or not; only
// the latest version and the tail are held to the snapshot test.
Versions::Candidates Versions::latestReleaseCandidates() const {
  std::vector<Version> leading;
  if (nonEmpty(release0)) leading.push_back(release0);
  if (nonEmpty(latest0) && !endsWithSnapshot(latest0)) leading.push_back(latest0);
  return {std::move(leading), available0, [](const Version& version) { return !endsWithSnapshot(version); }};
}

Versions::Candidates Versions::latestStableCandidates() const {
  std::vector<Version> leading;
  // Both picks must pass the same test as the tail. A release such as "2.0-RC1" is therefore
  // passed over for its letters, and the stream may start with the latest version or with the
  // tail.
  if (nonEmpty(release0) && isStable(release0)) leading.push_back(release0);
  if (nonEmpty(latest0) && isStable(latest0)) leading.push_back(latest0);
  return {std::move(leading), available0, &Versions::isStable};
}

// With a leading pick this returns without looking at the available list; otherwise the whole list
// is filtered and sorted to give one version.
std::optional<Version> Versions::latest(version::Latest kind) const { return candidates(kind).next(); }

Versions::Candidates Versions::candidatesInInterval(const version::VersionInterval& interval) const {
  std::vector<Version> leading;
  if (interval.contains(release0)) leading.push_back(release0);
  // The filter holds its own copy of the interval, so the stream depends on the lifetime of the
  // listing but not on that of the argument.
  return {std::move(leading), available0, [interval](const Version& version) { return interval.contains(version); }};
}

Versions Versions::withLatest0(Version value) const {
  Versions copy = *this;
  copy.latest0 = std::move(value);
  return copy;
}

Versions Versions::withRelease0(Version value) const {
  Versions copy = *this;
  copy.release0 = std::move(value);
  return copy;
}

Versions Versions::withAvailable0(std::vector<Version> value) const {
  Versions copy = *this;
  copy.available0 = std::move(value);
  return copy;
}

Versions Versions::withLastUpdated(std::optional<DateTime> value) const {
  Versions copy = *this;
  copy.lastUpdated = value;
  return copy;
}

std::string Versions::toString() const {
  return "Versions(" + latest0.toString() + ", " + release0.toString() + ", " + platform::textOf(available0) + ", " +
         platform::textOf(lastUpdated) + ")";
}

std::int32_t Versions::hash() const {
  return RecordHash("Versions").add(latest0).add(release0).add(available0).add(lastUpdated).result();
}

}  // namespace dirizada::core
