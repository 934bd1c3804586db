/*
 * Carries download events to the display: starts and ends reach it at once on the calling thread,
 * while progress waits in shared state for the next tick. run takes the finished queue, copies the
 * running records, and then sorts and draws without holding the locks. Where downloadsLock_ and
 * infosLock_ are both needed, downloadsLock_ comes first, which rules out a deadlock between a
 * tick and removeEntry.
 */
#include "dirizada/cache/loggers/update_display_runnable.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/byte_stream.h"
#include "platform/failure.h"
#include "platform/text.h"

namespace dirizada::cache::loggers {
namespace {

[[noreturn]] void assertionFailed(const std::string& message) {
  throw platform::Failure(platform::kAssertionError, "assertion failed: " + message);
}

// Descending fraction, no fraction counting as 0 and not-a-number last.
void sortByProgress(RefreshEntries& entries) {
  // Pairs compare by their first member, so not-a-number ranks behind every real value; compared
  // directly, it would break the ordering stable_sort needs. A fraction of 0.75 gives {0, -0.75}
  // and comes before 0.25 with {0, -0.25}.
  const auto rank = [](const RefreshEntry& entry) {
    const double value = fraction(entry.second).value_or(0.0);
    return std::isnan(value) ? std::pair{1, 0.0} : std::pair{0, -value};
  };
  std::stable_sort(entries.begin(), entries.end(),
                   [&](const RefreshEntry& a, const RefreshEntry& b) { return rank(a) < rank(b); });
}

}  // namespace

RefreshLogger::UpdateDisplayRunnable::UpdateDisplayRunnable(std::shared_ptr<platform::OutputStream> out,
                                                            std::shared_ptr<RefreshDisplay> display)
    : out_(std::move(out)), display_(std::move(display)) {}

void RefreshLogger::UpdateDisplayRunnable::log(std::string message) {
  std::lock_guard guard(messagesLock_);
  messages_.push_back(std::move(message));
}

void RefreshLogger::UpdateDisplayRunnable::newEntry(const std::string& url, const RefreshInfo& info) {
  {
    std::lock_guard guard(infosLock_);
    if (!infos_.try_emplace(url, info).second) assertionFailed("Attempts to download " + url + " twice in parallel");
  }
  display_->newEntry(*out_, url, info);
  {
    // Listed only after the display knows the entry, so no tick can pass it to update before
    // newEntry has returned.
    std::lock_guard guard(downloadsLock_);
    downloads_.push_back(url);
  }
  update();
}

void RefreshLogger::UpdateDisplayRunnable::removeEntry(const std::string& url, bool success,
                                                       const std::function<RefreshInfo(const RefreshInfo&)>& finished) {
  std::optional<RefreshInfo> last;
  {
    // Held until the finished record is queued, so a tick finds a successful entry either running
    // or done, not both or neither. `finished` runs under this lock and must not call back into
    // methods that take it.
    std::lock_guard guard(downloadsLock_);
    if (const auto found = std::find(downloads_.begin(), downloads_.end(), url); found != downloads_.end()) {
      downloads_.erase(found);
    }
    {
      std::lock_guard infosGuard(infosLock_);
      const auto found = infos_.find(url);
      if (found == infos_.end()) assertionFailed(url + " was not being downloaded");
      last = std::move(found->second);
      infos_.erase(found);
    }
    if (success) doneQueue_.emplace_back(url, finished(*last));
  }
  display_->removeEntry(*out_, url, withSuccess(*last, success));
  update();
}

void RefreshLogger::UpdateDisplayRunnable::changeInfo(const std::string& url,
                                                      const std::function<void(RefreshInfo*)>& change) {
  std::lock_guard guard(infosLock_);
  const auto found = infos_.find(url);
  // The pointer is good only during the call, since removeEntry may erase the record once the lock
  // is free.
  change(found == infos_.end() ? nullptr : &found->second);
}

void RefreshLogger::UpdateDisplayRunnable::run() {
  if (stopped_) return;
  const bool changed = needsUpdate_.exchange(false);
  RefreshEntries done, running;
  // Without a change both lists stay empty, and the flag passed to the display tells it so.
  if (changed) {
    std::lock_guard guard(downloadsLock_);
    done.swap(doneQueue_);
    std::lock_guard infosGuard(infosLock_);
    for (const std::string& url : downloads_) {
      if (const auto found = infos_.find(url); found != infos_.end()) running.emplace_back(url, found->second);
    }
  }
  // Sorted once the locks are free: every file a transfer thread starts or
  // ends takes the downloads lock.
  std::stable_sort(done.begin(), done.end(), [](const RefreshEntry& a, const RefreshEntry& b) {
    return platform::compareUtf16(a.first, b.first) < 0;
  });
  sortByProgress(running);
  flushMessages();
  display_->update(*out_, done, running, changed);
}

void RefreshLogger::UpdateDisplayRunnable::flushMessages() {
  std::deque<std::string> pending;
  {
    std::lock_guard guard(messagesLock_);
    // Swapped out so that log does not wait while the stream is written.
    pending.swap(messages_);
  }
  for (const std::string& message : pending) out_->write(message + "\n");
  if (!pending.empty()) out_->flush();
}

void RefreshLogger::UpdateDisplayRunnable::stop() {
  flushMessages();
  display_->stop(*out_);
  stopped_ = true;
}

}  // namespace dirizada::cache::loggers
