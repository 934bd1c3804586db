/*
 * Passes cache events to an UpdateDisplayRunnable, which holds the entries and is run periodically
 * by a single scheduler thread. init creates both and publishes them together in stateOpt_; event
 * methods fetch the runnable from there without taking lock_ and throw when there is none. An
 * entry is added by a start event, altered by changeDownload and removed by a result event, so a
 * URL's events must arrive in that order. Nested init calls only raise refCount, and the stop that
 * brings it to zero tears everything down.
 */
#include "dirizada/cache/loggers/refresh_logger.h"

#include <cstdio>

#include "dirizada/cache/internal/thread_util.h"
#include "dirizada/cache/loggers/fallback_refresh_display.h"
#include "dirizada/cache/loggers/file_type_refresh_display.h"
#include "dirizada/cache/loggers/progress_bar_refresh_display.h"
#include "dirizada/cache/loggers/text_writer.h"
#include "dirizada/cache/loggers/update_display_runnable.h"
#include "dirizada/paths/util.h"
#include "platform/clock.h"
#include "platform/concurrency.h"
#include "platform/failure.h"

namespace dirizada::cache::loggers {
namespace {

[[noreturn]] void incoherentDisplayState(const std::string& url) {
  throw platform::Failure(platform::kRuntimeException, "Incoherent display state for " + url);
}

}  // namespace

RefreshLogger::RefreshLogger(std::shared_ptr<platform::OutputStream> out, std::shared_ptr<RefreshDisplay> display,
                             bool logChanging, bool logPickedVersions, const platform::Clock& clock)
    : out_(std::move(out)),
      display_(std::move(display)),
      logChanging_(logChanging),
      logPickedVersions_(logPickedVersions),
      clock_(clock) {}

// A logger dropped while active still ends its display thread.
RefreshLogger::~RefreshLogger() {
  if (const auto state = stateOpt_.load()) {
    state->managedScheduler->shutdown();
    state->managedScheduler->awaitTermination();
  }
}

std::shared_ptr<RefreshLogger> RefreshLogger::create() {
  return std::make_shared<RefreshLogger>(TextWriter::standardError(), defaultDisplay(defaultFallbackMode(), false),
                                         false, false, platform::Clock::system());
}

std::shared_ptr<RefreshDisplay> RefreshLogger::defaultDisplay(bool fallback, bool quiet) {
  if (fallback) return std::make_shared<FallbackRefreshDisplay>(quiet, platform::Clock::system());
  if (quiet) return FileTypeRefreshDisplay::create();
  return ProgressBarRefreshDisplay::create();
}

bool RefreshLogger::defaultFallbackMode() {
  // A function-local static is initialised once, even when several threads make the first call.
  static const bool fallback = !paths::Util::useAnsiOutput();
  return fallback;
}

std::shared_ptr<RefreshLogger::UpdateDisplayRunnable> RefreshLogger::runnable() const {
  // The acquire load pairs with the release store in init, so a thread that sees the state also
  // sees it fully built. The returned pointer keeps the runnable alive even if stop clears the
  // state meanwhile.
  if (const auto state = stateOpt_.load(std::memory_order_acquire)) return state->runnable;
  char identity[64];
  std::snprintf(identity, sizeof identity, "dirizada.cache.loggers.RefreshLogger@%zx",
                reinterpret_cast<std::size_t>(this));
  throw platform::Failure(platform::kRuntimeException, std::string("Uninitialized TermDisplay ") + identity);
}

void RefreshLogger::checkInitialized() { runnable(); }

void RefreshLogger::checkingArtifact(const std::string& url, const util::Artifact& artifact) {
  // The flag is tested first, so with logging off this call does not throw on an uninitialised
  // logger.
  if (logChanging_ && artifact.changing) runnable()->log("Checking changing artifact " + url);
}

void RefreshLogger::checkingUpdates(const std::string& url, std::optional<std::int64_t> currentTime) {
  runnable()->newEntry(url, CheckUpdateInfo{currentTime, std::nullopt, false, true});
}

void RefreshLogger::checkingUpdatesResult(const std::string& url, std::optional<std::int64_t> currentTime,
                                          std::optional<std::int64_t> remoteTime) {
  // A remote time counts as newer when no local time is known; a missing remote time never does.
  // Local 1000 and remote 1000 give false, so removeEntry receives true, in the place where
  // downloadedArtifact passes its success flag.
  const bool newer = remoteTime && (!currentTime || *remoteTime > *currentTime);
  runnable()->removeEntry(url, !newer, [&](const RefreshInfo& last) -> RefreshInfo {
    const auto* check = std::get_if<CheckUpdateInfo>(&last);
    if (check == nullptr) incoherentDisplayState(url);
    return check->withRemoteTimeOpt(remoteTime).withIsDone(true);
  });
}

void RefreshLogger::changeDownload(const std::string& url,
                                   const std::function<DownloadInfo(const DownloadInfo&)>& change) {
  // Fetched once, so that the change and the update reach the same runnable even if stop and init
  // replace the state in between.
  const auto display = runnable();
  display->changeInfo(url, [&](RefreshInfo* current) {
    if (current == nullptr) {
      throw platform::Failure(platform::kAssertionError, "assertion failed: Incoherent state (" + url + ")");
    }
    auto* download = std::get_if<DownloadInfo>(current);
    if (download == nullptr) incoherentDisplayState(url);
    *download = change(*download);
  });
  // Reached only when the change went through; an exception from the callback skips it.
  display->update();
}

void RefreshLogger::downloadLength(const std::string& url, std::int64_t total, std::int64_t alreadyDownloaded,
                                   bool watching) {
  // All three fields change within one changeInfo call, and the downloaded count is left alone.
  changeDownload(url, [&](const DownloadInfo& info) {
    return info.withLength(total).withPreviouslyDownloaded(alreadyDownloaded).withWatching(watching);
  });
}

void RefreshLogger::downloadProgress(const std::string& url, std::int64_t downloaded) {
  // The count is the new total, not an increment.
  changeDownload(url, [&](const DownloadInfo& info) { return info.withDownloaded(downloaded); });
}

void RefreshLogger::downloadedArtifact(const std::string& url, bool success) {
  runnable()->removeEntry(url, success, [](const RefreshInfo& last) { return last; });
}

void RefreshLogger::downloadingArtifact(const std::string& url, const util::Artifact&) {
  // The length stays unknown until downloadLength reports it, and the start time is the base for
  // the transfer rate.
  runnable()->newEntry(url, DownloadInfo{0, 0, std::nullopt, clock_.currentTimeMillis(), false, false, true});
}

void RefreshLogger::init(std::optional<int> sizeHint) {
  std::lock_guard guard(lock_);
  // A nested init ignores its size hint, because the display is already running.
  if (const auto state = stateOpt_.load()) {
    ++state->refCount;
    return;
  }
  auto scheduler = internal::ThreadUtil::fixedScheduledThreadPool(1, "dirizada-progress-bars");
  auto display = std::make_shared<UpdateDisplayRunnable>(out_, display_);
  if (sizeHint) display_->sizeHint(*sizeHint);
  const auto interval = display_->refreshInterval();
  // The lambda owns a reference to the runnable, which therefore lives as long as the scheduled
  // task.
  scheduler->scheduleAtFixedRate(interval, interval, [display] { display->run(); });
  // Stored last, so if an earlier step throws, the logger still counts as uninitialised.
  stateOpt_.store(std::make_shared<State>(State{display, std::move(scheduler), 1}), std::memory_order_release);
}

void RefreshLogger::pickedModuleVersion(const std::string& module, const std::string& version) {
  if (logPickedVersions_) runnable()->log("Using " + module + ":" + version);
}

// The last stop joins the display thread, so the final output below is the
// last thing written and complete before anyone exits, and forgets the
// state, so that the next init starts a display of its own.
void RefreshLogger::stop() {
  std::lock_guard guard(lock_);
  const auto state = stateOpt_.load();
  // A stop without an init does nothing, and one that lowers the count from 2 to 1 leaves the
  // display running.
  if (!state || --state->refCount >= 1) return;
  state->managedScheduler->shutdown();
  state->managedScheduler->awaitTermination();
  state->runnable->stop();
  // Cleared only after the final output and still under lock_, so a concurrent init waits and then
  // builds a new state instead of joining one that is ending.
  stateOpt_.store(nullptr, std::memory_order_release);
}

}  // namespace dirizada::cache::loggers
