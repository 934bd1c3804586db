#pragma once
// The blocking steps of one downloader: fetching one URL into its cache file
// through a ".part" file that a later attempt resumes, following a download
// another thread or process is making of the same file, renewing ".checked",
// and the last-modified queries. They run on the download pool.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dirizada/cache/artifact_error.h"
#include "dirizada/cache/internal/downloader.h"
#include "dirizada/util/either.h"

namespace dirizada::cache::internal {

class Blocking {
 public:
  using Credentials = std::vector<credentials::DirectCredentials>;
  explicit Blocking(const Downloader& downloader) : downloader_(downloader) {}

  /// Fetches the URL into `file` under the URL lock and the file's lock,
  /// when `recheck` still says so once both are held; null on success.
  ArtifactErrorPtr remote(const std::filesystem::path& file, const std::string& url, bool isArtifactUrl,
                          const Credentials& credentials, const std::function<bool()>& recheck) const;
  /// One GET transfer into the ".part" file, moved into place when complete.
  ArtifactErrorPtr doDownload(const std::filesystem::path& file, const std::string& url, bool isArtifactUrl,
                              const Credentials& credentials, const std::filesystem::path& part) const;
  /// One look at a download someone else is making: none while it runs.
  std::optional<ArtifactErrorPtr> checkDownload(const std::filesystem::path& file, const std::string& url,
                                                const Credentials& credentials,
                                                const std::filesystem::path& part) const;
  /// Renews ".checked"; for a directory page also its "links" side file.
  void doTouchCheckFile(const std::filesystem::path& file, const std::string& url, bool updateLinks) const;
  /// When the file was last confirmed, if ever.
  std::optional<std::int64_t> lastCheck(const std::filesystem::path& file) const;
  std::optional<std::int64_t> fileLastModified(const std::filesystem::path& file) const;
  /// The server's last-modified time of the URL, from a HEAD request.
  util::Either<ArtifactErrorPtr, std::optional<std::int64_t>> urlLastModified(const std::string& url,
                                                                              std::optional<std::int64_t> localTime,
                                                                              const Credentials& credentials) const;

 private:
  const Downloader& downloader_;
};

}  // namespace dirizada::cache::internal
