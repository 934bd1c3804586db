#pragma once
// Between the logger's events and its display: the running entries (in
// start order, with their current records), the entries finished since the
// last tick, and the queued message lines. `run` is one tick of the display
// thread; the event operations run on the download threads.

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "dirizada/cache/loggers/refresh_display.h"
#include "dirizada/cache/loggers/refresh_logger.h"

namespace dirizada::cache::loggers {

class RefreshLogger::UpdateDisplayRunnable {
 public:
  UpdateDisplayRunnable(std::shared_ptr<platform::OutputStream> out, std::shared_ptr<RefreshDisplay> display);

  /// Queues a line, printed at the next tick or at stop.
  void log(std::string message);
  /// Marks the entries changed, so the next tick redraws. Every event calls
  /// it: reading first keeps the flag's cache line shared between the
  /// transfer threads until the display thread takes the flag. A change
  /// made under one of the locks below is never missed, because the tick
  /// takes the flag before it takes those locks.
  void update() {
    if (!needsUpdate_.load(std::memory_order_relaxed)) needsUpdate_.store(true);
  }
  /// Registers a starting entry; fails when the URL already runs.
  void newEntry(const std::string& url, const RefreshInfo& info);
  /// Ends an entry; on success `finished` of its last record is queued as
  /// finished. Fails when the URL does not run.
  void removeEntry(const std::string& url, bool success,
                   const std::function<RefreshInfo(const RefreshInfo&)>& finished);
  /// Runs `change` on the URL's current record in place, or on none when
  /// the URL does not run: one look-up and no copy per progress event.
  void changeInfo(const std::string& url, const std::function<void(RefreshInfo*)>& change);

  void run();
  void flushMessages();
  /// Prints the queued lines and lets the display write its final output;
  /// no tick draws afterwards.
  void stop();

 private:
  std::shared_ptr<platform::OutputStream> out_;
  std::shared_ptr<RefreshDisplay> display_;
  bool stopped_ = false;
  std::atomic<bool> needsUpdate_{false};

  std::mutex messagesLock_;
  std::deque<std::string> messages_;

  // The downloads lock guards the start order and the finished queue.
  std::mutex downloadsLock_;
  std::vector<std::string> downloads_;
  RefreshEntries doneQueue_;

  mutable std::mutex infosLock_;
  std::unordered_map<std::string, RefreshInfo> infos_;
};

}  // namespace dirizada::cache::loggers
