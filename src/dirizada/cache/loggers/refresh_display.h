#pragma once
// What the refresh logger's display thread drives: a display of the running
// and finished downloads. newEntry and removeEntry run on the download
// threads, update on the display thread, stop on the thread that stops the
// logger once the display thread has ended.

#include <chrono>
#include <string>

#include "dirizada/cache/loggers/refresh_info.h"

namespace platform {
class OutputStream;
}

namespace dirizada::cache::loggers {

class RefreshDisplay {
 public:
  virtual ~RefreshDisplay() = default;

  /// An entry starts, before it is listed as running.
  virtual void newEntry(platform::OutputStream& out, const std::string& url, const RefreshInfo& info) = 0;
  /// The display thread's tick period.
  virtual std::chrono::milliseconds refreshInterval() const = 0;
  /// An entry ended and left the running list; `info` carries the outcome.
  virtual void removeEntry(platform::OutputStream& out, const std::string& url, const RefreshInfo& info) = 0;
  /// The number of entries the caller expects.
  virtual void sizeHint(int count) = 0;
  virtual void stop(platform::OutputStream& out) = 0;
  /// One tick: the entries that finished successfully since the last tick
  /// (by URL), all running ones (by descending fraction), and whether any
  /// event arrived since the last tick (both lists are empty when not).
  virtual void update(platform::OutputStream& out, const RefreshEntries& done, const RefreshEntries& running,
                      bool changed) = 0;

  /// The text cut to `width` UTF-16 units, the last one an ellipsis.
  static std::string truncated(const std::string& text, int width);
  /// truncated(text, width) appended to `out`.
  static void appendTruncated(std::string& out, const std::string& text, int width);
  /// Checksum files and directory listings, which the displays leave out
  /// once finished.
  static bool isChecksumOrListing(const std::string& url);
};

}  // namespace dirizada::cache::loggers
