#pragma once
// A single summary line at the bottom of an ANSI terminal, redrawn in place:
// the finished downloads counted per file type behind a ten-cell bar
// ("Downloaded 12 JAR files, 3 POM files").

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "dirizada/cache/loggers/refresh_display.h"

namespace platform {
class Clock;
}

namespace dirizada::cache::loggers {

class FileTypeRefreshDisplay final : public RefreshDisplay {
 public:
  using Hook = std::function<void()>;
  /// With `keepOnScreen`, stop leaves a final summary on the screen;
  /// otherwise it erases the line.
  FileTypeRefreshDisplay(bool keepOnScreen, Hook beforeOutput, Hook afterOutput, const platform::Clock& clock,
                         std::function<int()> width);
  /// Kept on screen, hooks that do nothing, the system clock and the console.
  static std::shared_ptr<FileTypeRefreshDisplay> create();

  void newEntry(platform::OutputStream&, const std::string&, const RefreshInfo&) override {}
  std::chrono::milliseconds refreshInterval() const override { return std::chrono::milliseconds(20); }
  void removeEntry(platform::OutputStream&, const std::string&, const RefreshInfo&) override {}
  void sizeHint(int count) override { sizeHintOpt_ = count; }
  void stop(platform::OutputStream& out) override;
  void update(platform::OutputStream& out, const RefreshEntries& done, const RefreshEntries& running,
              bool changed) override;

  /// Draws the summary line; `final` gives the full bar and the time taken.
  void refresh(platform::OutputStream& out, bool final);

  /// Checksum files and directory listings, which are not counted.
  static bool excluded(const std::string& url);
  /// What follows the URL's last ".", or "unknown".
  static std::string extension(const std::string& url);

 private:
  std::string bar(std::size_t finished, bool final) const;
  std::string trailing(bool final) const;

  bool keepOnScreen_;
  Hook beforeOutput_;
  Hook afterOutput_;
  const platform::Clock& clock_;
  std::function<int()> width_;
  std::optional<int> sizeHintOpt_;
  std::optional<std::int64_t> printedAnything0_;
  std::map<std::string, RefreshInfo> done_;
  std::map<std::string, RefreshInfo> ongoing_;
  int currentHeight_ = 0;
};

}  // namespace dirizada::cache::loggers
