#pragma once
// The metadata of one snapshot version directory: the timestamp and build
// number of the latest snapshot and, per published file kind, the
// timestamped version text its file name uses.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dirizada/core/coordinates.h"
#include "dirizada/core/module.h"
#include "dirizada/util/date_time.h"
#include "dirizada/version/version.h"

namespace dirizada::core {

struct SnapshotVersion {
  Classifier classifier;
  Extension extension;
  /// The timestamped version; the empty version when the metadata gives none.
  version::Version value0{""};
  std::optional<util::DateTime> updated;

  /// "SnapshotVersion(Classifier(), Extension(jar), Version(1.0-20240131.120000-3), None)".
  std::string toString() const;
  std::int32_t hash() const;
  bool operator==(const SnapshotVersion&) const = default;
};

struct SnapshotVersioning {
  std::shared_ptr<const Module> module;
  version::Version version0{""};
  version::Version latest0{""};
  version::Version release0{""};
  std::string timestamp;
  std::optional<std::int32_t> buildNumber;
  std::optional<bool> localCopy;
  std::optional<util::DateTime> lastUpdated;
  std::vector<SnapshotVersion> snapshotVersions;

  /// "SnapshotVersioning(org:name, Version(1.0-SNAPSHOT), ...)".
  std::string toString() const;
  std::int32_t hash() const;
  bool operator==(const SnapshotVersioning& other) const;
};

}  // namespace dirizada::core
