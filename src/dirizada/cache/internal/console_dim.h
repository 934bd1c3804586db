#pragma once
// The terminal size the progress displays cut their lines to, measured once
// and kept until the window is resized. The resize signal only bumps a
// counter (platform layer); the next reader sees the count move and measures
// again, on its own thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>

namespace dirizada::cache::internal {

class ConsoleDim {
 public:
  using Measure = std::function<std::pair<int, int>()>;
  explicit ConsoleDim(Measure measure);

  /// The process's terminal width in columns, from the shared instance.
  static int width();
  /// The shared instance, measuring with Terminal::consoleDims.
  static ConsoleDim& get();

  /// (columns, lines): one atomic read unless the window was resized since
  /// the last measurement, or nothing was measured yet.
  std::pair<int, int> dims();

 private:
  /// Starts watching the resize signal; a platform without it keeps the
  /// first measurement.
  void setup();

  Measure measure_;
  std::mutex lock_;
  bool initialized_ = false;
  // The resize count the measurement was made at, plus one (0: nothing
  // measured), and the columns and lines, packed so one read sees all three.
  std::atomic<std::uint64_t> snapshot_{0};
};

}  // namespace dirizada::cache::internal
