#pragma once
// The per-artifact downloader: for one artifact and one cache policy, whether
// each of its URLs' cached copy is used, confirmed with the server or
// fetched, with one result for the artifact and one per checksum asked for.
// The ".checked" and ".error" side files keep what was learnt.

#include <memory>
#include <string>
#include <vector>

#include "dirizada/cache/internal/download_result.h"
#include "dirizada/cache/internal/downloader.h"
#include "dirizada/util/task.h"

namespace dirizada::cache::internal {

struct PerArtifact {
  /// The artifact's result, then one per checksum type with a result.
  /// Problems are in the results; the task fails only on unexpected failures.
  static util::Task<std::vector<DownloadResult>> download(std::shared_ptr<const Downloader> downloader);
  /// The result of one URL; `isArtifactUrl` is false for checksum files.
  static util::Task<DownloadResult> downloadUrl(std::shared_ptr<const Downloader> downloader, std::string url,
                                                bool isArtifactUrl);
};

}  // namespace dirizada::cache::internal
