#pragma once
// A mirror file to read: its path, and whether a missing file is allowed.

#include <string>
#include <vector>

#include "dirizada/params/mirror.h"

namespace dirizada::params {

struct MirrorConfFile {
  std::string path;
  bool optional = true;

  /// The file's mirrors in file order; no mirrors for a missing optional
  /// file, else an error naming the path. Reading errors pass through.
  std::vector<Mirror::MirrorPtr> mirrors() const;

  bool operator==(const MirrorConfFile&) const = default;
  /// "MirrorConfFile(path, true)".
  std::string toString() const;
};

}  // namespace dirizada::params
