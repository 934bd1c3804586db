#pragma once
// A polling loop logs the same few lines on every try. This log passes the
// first try's lines on and, instead of repeating them, one line that counts the
// tries which logged exactly the same lines again. A line is held back only
// while the current try still repeats the previous one, so whatever is new
// reaches the sink as it happens (the sink stamps each line with the time).

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace brod::client {

using LogFunction = std::function<void(const std::string&)>;

class RepeatCollapsingLog {
 public:
  explicit RepeatCollapsingLog(LogFunction sink) : sink_(std::move(sink)) {}
  /// Ends the current try and writes the pending repeat count.
  ~RepeatCollapsingLog();
  RepeatCollapsingLog(const RepeatCollapsingLog&) = delete;
  RepeatCollapsingLog& operator=(const RepeatCollapsingLog&) = delete;

  /// The function the lines of the current try are logged through.
  LogFunction tryLog();
  /// Ends the current try; it counts as a repeat when it logged exactly the
  /// previous try's lines.
  void endTry();

 private:
  void add(const std::string& line);
  /// Writes the pending repeat count and the lines held back so far.
  void release();
  void writeRepeats();

  LogFunction sink_;
  std::vector<std::string> previous_;
  std::vector<std::string> current_;
  bool repeating_ = true;  // every line of the current try so far repeats the previous try's
  int repeats_ = 0;
};

}  // namespace brod::client
