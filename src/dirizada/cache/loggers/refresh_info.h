#pragma once
// The records the progress displays draw: one running or finished download,
// or one update check of a changing artifact. Immutable values.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace dirizada::cache::loggers {

struct DownloadInfo {
  /// Bytes of the file so far, a resumed part included.
  std::int64_t downloaded = 0;
  /// Bytes already present when this transfer started.
  std::int64_t previouslyDownloaded = 0;
  std::optional<std::int64_t> length;
  /// Wall-clock ms at which the entry was created.
  std::int64_t startTime = 0;
  bool updateCheck = false;
  /// Follows a file that another download is writing.
  bool watching = false;
  bool success = true;

  /// downloaded / length when the length is known; unguarded, so a length
  /// of 0 gives infinity (or NaN) and an overrun a value above 1.
  std::optional<double> fraction() const;
  /// Bytes per second of this transfer at `now` (ms); none until time passed.
  std::optional<double> rate(std::int64_t now) const;

  DownloadInfo withDownloaded(std::int64_t value) const;
  DownloadInfo withPreviouslyDownloaded(std::int64_t value) const;
  DownloadInfo withLength(std::optional<std::int64_t> value) const;
  DownloadInfo withWatching(bool value) const;
  DownloadInfo withSuccess(bool value) const;
  bool operator==(const DownloadInfo&) const = default;
};

struct CheckUpdateInfo {
  std::optional<std::int64_t> currentTimeOpt;
  std::optional<std::int64_t> remoteTimeOpt;
  bool isDone = false;
  bool success = true;

  CheckUpdateInfo withRemoteTimeOpt(std::optional<std::int64_t> value) const;
  CheckUpdateInfo withIsDone(bool value) const;
  CheckUpdateInfo withSuccess(bool value) const;
  bool operator==(const CheckUpdateInfo&) const = default;
};

using RefreshInfo = std::variant<DownloadInfo, CheckUpdateInfo>;

/// A download's fraction; an update check has none.
std::optional<double> fraction(const RefreshInfo& info);
bool success(const RefreshInfo& info);
/// A download's watching flag; false for an update check.
bool watching(const RefreshInfo& info);
RefreshInfo withSuccess(const RefreshInfo& info, bool value);

/// A URL and its record, as the displays receive them.
using RefreshEntry = std::pair<std::string, RefreshInfo>;
using RefreshEntries = std::vector<RefreshEntry>;

}  // namespace dirizada::cache::loggers
