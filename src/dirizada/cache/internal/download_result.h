#pragma once
// The outcome of one URL of one download: the URL, its local file (named
// even on an error: it is where the file would be) and the error, if any.

#include <filesystem>
#include <string>

#include "dirizada/cache/artifact_error.h"

namespace dirizada::cache::internal {

struct DownloadResult {
  std::string url;
  std::filesystem::path file;
  ArtifactErrorPtr errorOpt;

  /// Errors compare by identity, as error values do.
  bool operator==(const DownloadResult&) const = default;
  std::string toString() const {
    return "DownloadResult(" + url + ", " + file.string() + ", " +
           (errorOpt ? "Some(" + errorOpt->description() + ")" : std::string("None")) + ")";
  }
};

}  // namespace dirizada::cache::internal
