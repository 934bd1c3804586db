#pragma once
// The download cache's progress events turned into a live display on the
// standard error stream: one entry per URL being downloaded or checked for
// updates, redrawn by a display thread ("dirizada-progress-bars-thread-1")
// at the display's rate. Progress bars on an ANSI terminal, plain lines
// elsewhere. init and stop nest by counting; the last stop joins the display
// thread, lets the display write its final output, and leaves the logger as
// it was before the first init, so a later init starts afresh.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "dirizada/cache/cache_logger.h"
#include "dirizada/cache/loggers/refresh_display.h"

namespace platform {
class Clock;
class OutputStream;
class ScheduledThreadPool;
}  // namespace platform

namespace dirizada::cache::loggers {

class RefreshLogger final : public CacheLogger {
 public:
  class UpdateDisplayRunnable;

  /// `logChanging` and `logPickedVersions` queue a line for every check of a
  /// changing artifact and every version choice. The clock dates entries.
  RefreshLogger(std::shared_ptr<platform::OutputStream> out, std::shared_ptr<RefreshDisplay> display, bool logChanging,
                bool logPickedVersions, const platform::Clock& clock);
  ~RefreshLogger() override;

  /// Standard error, the display for this process's terminal, no message
  /// lines. Starts nothing until the first init.
  static std::shared_ptr<RefreshLogger> create();
  /// Plain lines when `fallback`; otherwise the per-type summary when
  /// `quiet`, else progress bars.
  static std::shared_ptr<RefreshDisplay> defaultDisplay(bool fallback, bool quiet);
  /// Whether progress output must do without ANSI sequences; decided once.
  static bool defaultFallbackMode();

  void checkInitialized() override;
  void checkingArtifact(const std::string& url, const util::Artifact& artifact) override;
  void checkingUpdates(const std::string& url, std::optional<std::int64_t> currentTime) override;
  void checkingUpdatesResult(const std::string& url, std::optional<std::int64_t> currentTime,
                             std::optional<std::int64_t> remoteTime) override;
  void downloadLength(const std::string& url, std::int64_t total, std::int64_t alreadyDownloaded,
                      bool watching) override;
  void downloadProgress(const std::string& url, std::int64_t downloaded) override;
  void downloadedArtifact(const std::string& url, bool success) override;
  void downloadingArtifact(const std::string& url, const util::Artifact& artifact) override;
  void init(std::optional<int> sizeHint = std::nullopt) override;
  void pickedModuleVersion(const std::string& module, const std::string& version) override;
  void stop() override;

 private:
  struct State {
    std::shared_ptr<UpdateDisplayRunnable> runnable;
    std::shared_ptr<platform::ScheduledThreadPool> managedScheduler;
    int refCount = 1;
  };

  /// The active state's runnable; fails when the logger is not initialised.
  std::shared_ptr<UpdateDisplayRunnable> runnable() const;
  /// Replaces the URL's download record by `change` applied to it.
  void changeDownload(const std::string& url, const std::function<DownloadInfo(const DownloadInfo&)>& change);

  std::shared_ptr<platform::OutputStream> out_;
  std::shared_ptr<RefreshDisplay> display_;
  bool logChanging_;
  bool logPickedVersions_;
  const platform::Clock& clock_;
  std::mutex lock_;
  // Written under lock_, read by the event threads without it.
  std::atomic<std::shared_ptr<State>> stateOpt_;
};

}  // namespace dirizada::cache::loggers
