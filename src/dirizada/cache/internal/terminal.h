#pragma once
// The console's size for the progress displays, and the few ANSI control
// sequences they redraw with.

#include <optional>
#include <string>
#include <utility>

namespace platform {
class OutputStream;
}

namespace dirizada::cache::internal {

class Terminal {
 public:
  /// (columns, lines) of the controlling terminal, or (80, 25) without one.
  static std::pair<int, int> consoleDims();
  /// (columns, lines) of the controlling terminal; none without one.
  static std::optional<std::pair<int, int>> consoleDimsFromTty();

  /// Writes ESC "[" count letter sequences, each in one write call; never
  /// flushes (the displays flush after a complete redraw).
  class Ansi {
   public:
    explicit Ansi(platform::OutputStream& out) : out_(&out) {}
    /// Appends the sequences to `text` instead, for a display that builds
    /// its whole redraw before writing it.
    explicit Ansi(std::string& text) : text_(&text) {}
    void control(int count, char letter);
    void up(int count) { control(count, 'A'); }
    void down(int count) { control(count, 'B'); }
    /// The displays move left by 10000 to reach the line's first column.
    void left(int count) { control(count, 'D'); }
    /// 2 erases the whole line and leaves the cursor where it is.
    void clearLine(int count) { control(count, 'K'); }

   private:
    platform::OutputStream* out_ = nullptr;
    std::string* text_ = nullptr;
  };
};

}  // namespace dirizada::cache::internal
