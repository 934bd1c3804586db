#pragma once
// A repository's listing of a module's versions: the versions its metadata
// names as latest and as release, the available versions as listed, and the
// time of the last update. The listing answers "which version is the latest
// of a kind" and "which versions lie in an interval" with candidate streams,
// best first: the metadata's own picks, then the remaining available
// versions from the highest down.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dirizada/util/date_time.h"
#include "dirizada/version/latest.h"
#include "dirizada/version/version.h"
#include "dirizada/version/version_interval.h"

namespace dirizada::core {

struct Versions {
  using DateTime = util::DateTime;

  /// Versions of one listing, best first. The tail of available versions is
  /// filtered and sorted only when the leading candidates are used up. A
  /// stream reads the listing it came from and must not outlive it.
  class Candidates {
   public:
    using Filter = std::function<bool(const version::Version&)>;
    Candidates(std::vector<version::Version> leading, const std::vector<version::Version>& available, Filter filter);

    /// The next candidate, none at the end.
    std::optional<version::Version> next();

   private:
    void buildTail();

    std::vector<version::Version> leading_;
    std::size_t leadingPosition_ = 0;
    const std::vector<version::Version>* available_;
    Filter filter_;
    std::optional<std::vector<version::Version>> tail_;  // ascending; consumed from the back
  };

  version::Version latest0{""};
  version::Version release0{""};
  std::vector<version::Version> available0;
  std::optional<DateTime> lastUpdated;

  static const Versions& empty();
  /// True for a text without "SNAPSHOT" suffix, without letters, whose pieces
  /// between "." and "-" are all shorter than six characters.
  static bool isStable(const version::Version& version);

  Candidates candidates(version::Latest kind) const;
  Candidates latestIntegrationCandidates() const;
  Candidates latestReleaseCandidates() const;
  Candidates latestStableCandidates() const;
  /// The first candidate of the kind.
  std::optional<version::Version> latest(version::Latest kind) const;
  /// The listed versions inside `interval`, best first; the release version leads when inside.
  Candidates candidatesInInterval(const version::VersionInterval& interval) const;

  Versions withLatest0(version::Version value) const;
  Versions withRelease0(version::Version value) const;
  Versions withAvailable0(std::vector<version::Version> value) const;
  Versions withLastUpdated(std::optional<DateTime> value) const;

  /// "Versions(Version(2.0), Version(1.9), List(...), None)".
  std::string toString() const;
  std::int32_t hash() const;
  bool operator==(const Versions&) const = default;
};

}  // namespace dirizada::core
