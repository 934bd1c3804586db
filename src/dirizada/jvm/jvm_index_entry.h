#pragma once
// One JVM of the index: the platform it was found under, its name, the
// index's version key and where its archive is.

#include <cstdint>
#include <string>

#include "dirizada/cache/archive_type.h"

namespace dirizada::jvm {

struct JvmIndexEntry {
  std::string os;
  std::string architecture;
  /// The name as it was asked for, without the index's key prefix.
  std::string name;
  /// The index's version key (not the version text asked for).
  std::string version;
  cache::ArchiveType archiveType;
  std::string url;

  bool operator==(const JvmIndexEntry&) const = default;
  std::int32_t hashCode() const;
  /// "JvmIndexEntry(" and the six fields joined by ", ", then ")".
  std::string toString() const;
};

}  // namespace dirizada::jvm
